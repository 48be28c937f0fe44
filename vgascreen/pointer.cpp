// pointer.cpp - the library's own pointer: the crosshair and the rubber-band frame, both with
// save-under, the pointer objects and the four handlers the event mouse unit drives.
#include <algorithm>

#include "vgascreen.h"
#include "vgascreen_internal.h"

namespace {

// The nine points in their fixed order; the first five take the call's colour, the arm ends
// the arm colour. The pixels at distance 1 are left out so the centre stands apart.
constexpr int kPointX[9] = {0, 2, -2, 0, 0, 3, -3, 0, 0};
constexpr int kPointY[9] = {0, 0, 0, 2, -2, 0, 0, 3, -3};

}  // namespace

void DrawCrosshair(int16_t x, int16_t y, uint8_t colour) {
  if (x == crosshairX && y == crosshairY) {
    return;
  }
  for (int k = 0; k < 9; ++k) {
    PlotPixel(static_cast<int16_t>(crosshairX + kPointX[k]), static_cast<int16_t>(crosshairY + kPointY[k]),
              crosshairSave[k]);
  }
  crosshairX = x;
  crosshairY = y;
  for (int k = 0; k < 9; ++k) {
    const auto px = static_cast<int16_t>(x + kPointX[k]);
    const auto py = static_cast<int16_t>(y + kPointY[k]);
    crosshairSave[k] = ReadPixel(px, py);
    PlotPixel(px, py, k < 5 ? colour : crosshairArmColour);
  }
}

void HideCrosshair() { DrawCrosshair(-10, -10, 0); }

namespace {

inline void SaveAndPlot(int& k, int x, int y, uint8_t colour) {
  const auto px = static_cast<int16_t>(x);
  const auto py = static_cast<int16_t>(y);
  frameSave[k] = ReadPixel(px, py);
  PlotPixel(px, py, colour);
  ++k;
}

inline void PutBack(int& k, int x, int y) {
  --k;
  PlotPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), frameSave[k]);
}

}  // namespace

void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  const int l = std::min(x1, x2);
  const int r = std::max(x1, x2);
  const int t = std::min(y1, y2);
  const int b = std::max(y1, y2);
  if (l == frameLeft && t == frameTop && r == frameRight && b == frameBottom) {
    return;
  }
  // A border that would not fit the save buffer is refused: the old frame stays as it is.
  const int width = r - l + 1;
  const int height = b - t + 1;
  if (2 * width + 2 * std::max(height - 2, 0) > kFrameSaveSize - 1) {
    return;
  }

  // Put the old border back in exactly the reverse order of its saving, so a pixel saved twice
  // (a frame one pixel wide or high) gets its first saved value.
  int k = frameCount;
  for (int x = frameRight; x >= frameLeft; --x) {
    PutBack(k, x, frameBottom);
    PutBack(k, x, frameTop);
  }
  for (int y = frameBottom - 1; y >= frameTop + 1; --y) {
    PutBack(k, frameRight, y);
    PutBack(k, frameLeft, y);
  }

  k = 1;
  for (int y = t + 1; y <= b - 1; ++y) {
    SaveAndPlot(k, l, y, colour);
    SaveAndPlot(k, r, y, colour);
  }
  for (int x = l; x <= r; ++x) {
    SaveAndPlot(k, x, t, colour);
    SaveAndPlot(k, x, b, colour);
  }
  frameCount = static_cast<int16_t>(k);
  frameLeft = static_cast<int16_t>(l);
  frameTop = static_cast<int16_t>(t);
  frameRight = static_cast<int16_t>(r);
  frameBottom = static_cast<int16_t>(b);
}

void HideFrame() { DrawFrame(-10, -10, 330, 220, 0); }

// ---- Pointer objects ------------------------------------------------------------------------

namespace {

void CrosshairDraw(CrosshairPointer& self, int16_t x, int16_t y) { DrawCrosshair(x, y, self.colour); }

// Holds nothing of its own to release.
void CrosshairDestroy(CrosshairPointer& /*self*/) {}

constexpr PointerOperations kCrosshairOperations = {CrosshairDraw, CrosshairDestroy};

inline void DrawCurrent(int16_t x, int16_t y) {
  CrosshairPointer& pointer = *pointerTable[currentPointer];
  pointer.operations->Draw(pointer, x, y);
}

}  // namespace

void CreateCrosshairPointer(CrosshairPointer& pointer, uint8_t colour) {
  pointer.operations = &kCrosshairOperations;
  pointer.colour = colour;
}

// ---- Pointer handlers -------------------------------------------------------------------------

// Motion is held at four units a pixel and clamped on that fine position, so pushing against an
// edge builds up no reserve. The sum is formed in full width: a large motion clamps instead of
// wrapping round to the other edge.
void PointerMotion(int16_t dx, int16_t dy, int16_t& x, int16_t& y) {
  int sx = scaledX + dx;
  int sy = scaledY + dy;
  sx = std::min(sx, pointerMaxX * pointerScaleX);
  sy = std::min(sy, pointerMaxY * pointerScaleY);
  sx = std::max(sx, 0);
  sy = std::max(sy, 0);
  scaledX = static_cast<int16_t>(sx);
  scaledY = static_cast<int16_t>(sy);
  x = static_cast<int16_t>(std::clamp(sx / pointerScaleX, 0, static_cast<int>(pointerMaxX)));
  y = static_cast<int16_t>(std::clamp(sy / pointerScaleY, 0, static_cast<int>(pointerMaxY)));
  if (showCount > 0) {
    DrawCurrent(x, y);
  }
}

void SelectPointer(uint16_t n) {
  if (n < static_cast<uint16_t>(pointerCount)) {
    currentPointer = n;
  }
}

// Programs hide the pointer before they draw: the machine learns there what a key's handling left
// on the screen.
void HidePointer() {
  pc::ScreenAboutToBeRedrawn();
  showCount = static_cast<int16_t>(showCount - 1);
  if (showCount <= 0) {
    DrawCurrent(-100, -100);
  }
}

void ShowPointer() {
  showCount = static_cast<int16_t>(showCount + 1);
  if (showCount > 0) {
    DrawCurrent(static_cast<int16_t>(scaledX / pointerScaleX), static_cast<int16_t>(scaledY / pointerScaleY));
  }
}

void HandOutHandlers(MotionHandler& motion, SelectHandler& select, HideHandler& hide, ShowHandler& show) {
  motion = PointerMotion;
  select = SelectPointer;
  hide = HidePointer;
  show = ShowPointer;
}
