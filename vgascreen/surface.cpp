// surface.cpp - the clip window and the elementary drawing operations on the 320 x 200 surface.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vgascreen.h"
#include "vgascreen_internal.h"

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  int bl = std::min(x1, x2);
  int br = std::max(x1, x2);
  int bt = std::min(y1, y2);
  int bb = std::max(y1, y2);
  if (bl > clipWindow.right || bt > clipWindow.bottom || bb < clipWindow.top || br < clipWindow.left) {
    return;
  }
  bl = std::max<int>(bl, clipWindow.left);
  bt = std::max<int>(bt, clipWindow.top);
  br = std::min<int>(br, clipWindow.right);
  bb = std::min<int>(bb, clipWindow.bottom);
  // A window that misses the screen on one axis is empty: no negative runs.
  if (bl > br || bt > bb) {
    return;
  }
  const std::size_t run = static_cast<std::size_t>(br - bl + 1);
  for (int y = bt; y <= bb; ++y) {
    std::memset(drawTarget + pc::kScreenWidth * y + bl, colour, run);
  }
}

void PlotRow(int16_t x, int16_t y, const uint8_t* colours, int count) {
  if (y < clipWindow.top || y > clipWindow.bottom) {
    return;
  }
  const int first = std::max<int>(x, clipWindow.left);
  const int last = std::min<int>(x + count - 1, clipWindow.right);
  if (first > last) {
    return;
  }
  uint8_t* const to = drawTarget + pc::kScreenWidth * y + first;
  const uint8_t* const from = colours + (first - x);
  const auto n = static_cast<std::size_t>(last - first + 1);
  // In 16-byte pieces, the last overlapping the one before: in WebAssembly a copy of unknown
  // length is a call out of the engine's code, dear for runs of a few dozen bytes.
  if (n < 16) {
    std::memcpy(to, from, n);
    return;
  }
  for (std::size_t i = 0; i + 16 < n; i += 16) {
    std::memcpy(to + i, from + i, 16);
  }
  std::memcpy(to + n - 16, from + n - 16, 16);
}

// Goes through FillBox, so only the part inside the current clip window is set to 0.
void ClearScreen() { FillBox(0, 0, pc::kScreenWidth - 1, pc::kScreenHeight - 1, 0); }

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  int x = x1;
  int y = y1;
  PlotPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  const int dx = std::abs(x1 - x2);
  const int dy = std::abs(y1 - y2);
  if (dx > dy) {
    // Starting at half of dx centres the minor steps, and exactly dy of them occur, so the line
    // ends on (x2, y2). From (0, 0) to (4, 2), e starts at 2 and the points are (0,0), (1,1),
    // (2,1), (3,2), (4,2).
    int e = dx / 2;
    for (int n = 0; n < dx; ++n) {
      x += sx;
      e += dy;
      if (e >= dx) {
        e -= dx;
        y += sy;
      }
      PlotPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    }
  } else {
    int e = dy / 2;
    for (int n = 0; n < dy; ++n) {
      y += sy;
      e += dx;
      if (e >= dy) {
        e -= dy;
        x += sx;
      }
      PlotPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    }
  }
}

void SetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Corners may come in either order. A rectangle wholly off the screen leaves left > right or top
  // > bottom, which PlotPixel's test rejects everywhere.
  clipWindow.left = std::max<int16_t>(std::min(x1, x2), 0);
  clipWindow.right = std::min<int16_t>(std::max(x1, x2), pc::kScreenWidth - 1);
  clipWindow.top = std::max<int16_t>(std::min(y1, y2), 0);
  clipWindow.bottom = std::min<int16_t>(std::max(y1, y2), pc::kScreenHeight - 1);
}

void GetClip(int16_t& left, int16_t& top, int16_t& right, int16_t& bottom) {
  left = clipWindow.left;
  top = clipWindow.top;
  right = clipWindow.right;
  bottom = clipWindow.bottom;
}

// One slot, not a stack: a second save overwrites the first.
void SaveClipFullScreen() {
  // Must come first, as SetClip overwrites clipWindow.
  savedClip = clipWindow;
  SetClip(0, 0, pc::kScreenWidth - 1, pc::kScreenHeight - 1);
}

void RestoreClip() { SetClip(savedClip.left, savedClip.top, savedClip.right, savedClip.bottom); }
