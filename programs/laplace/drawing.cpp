// laplace's drawing: the frame's cells, the step label, the coordinate readout, the swatches.
#include "drawing.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "lattice.h"
#include "runtime.h"
#include "vgascreen.h"

namespace laplace {

void ShowFrame() {
  // Exactly the pixels the clipped PlotPixel would let through, a row span at a time.
  const int x0 = std::max<int>(frame.left, clipWindow.left);
  const int x1 = std::min<int>(frame.right, clipWindow.right);
  const int y0 = std::max<int>(frame.top, clipWindow.top);
  const int y1 = std::min<int>(frame.bottom, clipWindow.bottom);
  if (x0 > x1) return;
  for (int y = y0; y <= y1; ++y) {
    std::memcpy(drawTarget + CellIndex(x0, y), current + CellIndex(x0, y), static_cast<size_t>(x1 - x0 + 1));
  }
}

namespace {

// Appends `text` at `at` in `buffer`, returns the new end.
char* Append(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// What was appended from `text` up to `end`.
std::string_view Written(const char* text, const char* end) { return {text, static_cast<size_t>(end - text)}; }

}  // namespace

namespace {
int16_t stepLabelEnd = kStepLabelX;  // one past the last label's right edge
}  // namespace

void StartDrawing() { stepLabelEnd = kStepLabelX; }

void DrawStepLabel(int16_t counter) {
  char text[32];
  char* end = Append(text, "etape");
  end = Append(end, rt::FormatInt(counter, 0));
  SaveClipFullScreen();
  const std::string_view label = Written(text, end);
  DrawTextAt(kStepLabelX, kBarTop, kTextColour, kBarBackground, label);
  // A shorter number than the last (a new run after a long one) leaves no old digits behind.
  const auto labelEnd = static_cast<int16_t>(kStepLabelX + 8 * static_cast<int>(label.size()));
  if (labelEnd < stepLabelEnd) {
    FillBox(labelEnd, kBarTop, static_cast<int16_t>(stepLabelEnd - 1), kBarTop + 7, 0);
  }
  stepLabelEnd = labelEnd;
  RestoreClip();
}

void DrawReadout(int16_t column, int16_t row) {
  char text[160];
  char* end = Append(text, "x:");
  end = Append(end, rt::FormatInt(column, 3));
  end = Append(end, "y:");
  end = Append(end, rt::FormatInt(row, 3));
  SaveClipFullScreen();
  DrawTextAt(kReadoutX, kBarTop, kTextColour, kReadoutBackground, Written(text, end));
  RestoreClip();
}

void EraseReadout() {
  SaveClipFullScreen();
  FillBox(kReadoutX, kBarTop, 319, 199, 0);
  RestoreClip();
}

void DrawSwatches() {
  for (int j = 0; j < kSwatchRows; ++j) {
    for (int i = 0; i < kSwatchColumns; ++i) {
      const int16_t x = static_cast<int16_t>(10 * i);
      const int16_t y = static_cast<int16_t>(kSwatchTop + 8 * j);
      FillBox(x, y, static_cast<int16_t>(x + 9), static_cast<int16_t>(y + 7), SwatchColour(i, j));
    }
  }
}

}  // namespace laplace
