// noise3d's pictures: the two flat panels and the oblique column view.
#include "noise_views.h"

#include <algorithm>
#include <cstring>

#include "noise_model.h"

namespace noise3d {

void MakeViewImage() {
  viewImage.pixels = nullptr;
  CaptureImage(0, 0, kViewWidth - 1, kViewHeight - 1, viewImage);
}

void DrawFieldPanels() {
  const RealGrid& a = *average;
  const RealGrid& f = *field;
  // Each lattice column x is a screen row of both panels, made in full and then plotted.
  constexpr int kRun = kGridLast - 1;
  uint8_t averageRow[kRun];
  uint8_t fieldRow[kRun];
  for (int16_t x = 1; x < kGridLast; ++x) {
    for (int y = 1; y < kGridLast; ++y) {
      averageRow[y - 1] = ValueColour(a.At(x, y));
      fieldRow[y - 1] = ValueColour(f.At(x, y));
    }
    PlotRow(1, x, averageRow, kRun);
    PlotRow(kFieldPanelLeft + 1, x, fieldRow, kRun);
  }
  DrawColumnView();
}

// Out of line: inlined, it joins the loop that polls, which the page instruments to yield, a
// function V8 compiles worse.
[[gnu::noinline]] void DrawColumnView() {
  const RealGrid& a = *average;
  uint8_t* const pixels = viewImage.pixels;
  const int width = viewImage.width;
  const int64_t lastRow = viewImage.height - 1;
  std::memset(pixels, 0, static_cast<size_t>(width) * viewImage.height);

  // The odd lattice columns are the depth rows; each lies one pixel right of and below the one
  // behind it, and nearer rows hide what farther rows draw in the same pixels. The picture is
  // the one painting far to near gives, but built near to far so that each pixel is written at
  // most once: every nearer column reaches down past the base of any farther one in its image
  // column, so what they cover there is one run from the highest of their tops to that base.
  // Pixels outside the image are dropped: the nearest row's base (row 151, only ever the black
  // of the edge) and columns rising past row 0.
  int64_t coveredFrom[kViewWidth];
  for (int64_t& row : coveredFrom) {
    row = lastRow + 1;
  }
  for (int x = kLatticeSide - 1; x >= 1; x -= 2) {
    const int depth = x / 2;
    const int64_t base = kViewBaseRow + depth;
    for (int y = 0; y < kLatticeSide; ++y) {
      const float value = a.At(x, y);
      const int64_t t = rt::Trunc(value + 128.0);
      if (t < 0) {
        continue;
      }
      const int u = y + depth;
      const int64_t top = std::max<int64_t>(base - t / 2, 0);
      const int64_t bottom = std::min({base, lastRow, coveredFrom[u] - 1});
      const uint8_t colour = ValueColour(value);
      uint8_t* pixel = pixels + width * top + u;
      for (int64_t row = top; row <= bottom; ++row, pixel += width) {
        *pixel = colour;
      }
      coveredFrom[u] = std::min(coveredFrom[u], top);
    }
  }
  ShowImage(kViewLeft, kViewTop, viewImage);
}

}  // namespace noise3d
