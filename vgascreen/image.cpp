// image.cpp - off-screen images: rectangles of the screen held in memory blocks of exactly
// width * height bytes, copied in both directions through the clip window, whole rows at a time.
#include <algorithm>
#include <cstring>

#include "runtime.h"
#include "vgascreen.h"

namespace {

void GiveBack(OffscreenImage& image) {
  if (image.pixels != nullptr) {
    rt::FreeMem(image.pixels, static_cast<uint32_t>(image.width) * image.height);
    image.pixels = nullptr;
  }
}

}  // namespace

void CaptureImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, OffscreenImage& image) {
  int cl = std::min(x1, x2);
  int cr = std::max(x1, x2);
  int ct = std::min(y1, y2);
  int cb = std::max(y1, y2);
  if (cl <= clipWindow.right && cr >= clipWindow.left && ct <= clipWindow.bottom && cb >= clipWindow.top) {
    cl = std::max<int>(cl, clipWindow.left);
    cr = std::min<int>(cr, clipWindow.right);
    ct = std::max<int>(ct, clipWindow.top);
    cb = std::min<int>(cb, clipWindow.bottom);
  }
  // Wholly outside the window (or the window is empty): any held block goes back with the size
  // it was taken with, and the image is empty.
  if (cl > clipWindow.right || cr < clipWindow.left || ct > clipWindow.bottom || cb < clipWindow.top || cl > cr ||
      ct > cb) {
    GiveBack(image);
    image.width = 0;
    image.height = 0;
    return;
  }
  GiveBack(image);
  image.left = static_cast<int16_t>(cl);
  image.top = static_cast<int16_t>(ct);
  image.width = static_cast<uint16_t>(cr - cl + 1);
  image.height = static_cast<uint16_t>(cb - ct + 1);
  image.pixels = static_cast<uint8_t*>(rt::GetMem(static_cast<uint32_t>(image.width) * image.height));
  uint8_t* row = image.pixels;
  for (int y = ct; y <= cb; ++y) {
    std::memcpy(row, drawTarget + pc::kScreenWidth * y + cl, image.width);
    row += image.width;
  }
}

// The image's own left and top play no part: it goes where the caller says.
void ShowImage(int16_t x, int16_t y, const OffscreenImage& image) {
  if (image.width == 0 || image.height == 0 || image.pixels == nullptr) {
    return;
  }
  int px = x;
  int py = y;
  int w = image.width;
  int yb = py + image.height - 1;
  const uint8_t* source = image.pixels;
  if (px > clipWindow.right || py > clipWindow.bottom || yb < clipWindow.top || px + w - 1 < clipWindow.left) {
    return;
  }
  if (py < clipWindow.top) {
    source += static_cast<std::size_t>(clipWindow.top - py) * image.width;
    py = clipWindow.top;
  }
  yb = std::min<int>(yb, clipWindow.bottom);
  if (px < clipWindow.left) {
    source += clipWindow.left - px;
    w -= clipWindow.left - px;
    px = clipWindow.left;
  }
  if (px + w - 1 > clipWindow.right) {
    w = clipWindow.right + 1 - px;
  }
  if (w <= 0) {
    return;  // an empty window
  }
  for (int row = py; row <= yb; ++row) {
    std::memcpy(drawTarget + pc::kScreenWidth * row + px, source, static_cast<std::size_t>(w));
    source += image.width;
  }
}

void ReleaseImage(OffscreenImage& image) { GiveBack(image); }
