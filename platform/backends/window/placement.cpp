// placement.cpp - the picture's place in the window and the pointer's mapping through it.
#include "placement.h"

#include <algorithm>
#include <cstdint>

namespace host::windowparts {

// Works in drawable pixels: Place picks the picture's size and offset, and the Placement methods
// carry points through that rectangle in both directions. A 1000 x 700 drawable shown 4:3 gives
// scale min(3, 2) = 2, so a 640 x 480 picture at 180, 110. Below scale 1 the tighter side decides:
// 300 x 200 gives 200 high and 266 wide.
Placement Place(int outW, int outH, int winW, int winH, bool squarePixels) {
  Placement placement;
  placement.pixelsPerPointX = winW > 0 && outW > 0 ? static_cast<double>(outW) / winW : 1.0;
  placement.pixelsPerPointY = winH > 0 && outH > 0 ? static_cast<double>(outH) / winH : 1.0;
  const int unitW = pc::kScreenWidth;
  const int unitH = ShownHeightUnits(squarePixels);
  int w = 0, h = 0;
  const int scale = std::min(outW / unitW, outH / unitH);
  if (scale >= 1) {
    w = unitW * scale;
    h = unitH * scale;
  } else if (static_cast<int64_t>(outW) * unitH <= static_cast<int64_t>(outH) * unitW) {
    w = outW;
    h = static_cast<int>(static_cast<int64_t>(outW) * unitH / unitW);
  } else {
    h = outH;
    w = static_cast<int>(static_cast<int64_t>(outH) * unitW / unitH);
  }
  placement.picture = Rect{(outW - w) / 2, (outH - h) / 2, std::max(w, 1), std::max(h, 1)};
  return placement;
}

// Points become drawable pixels before the offset comes off; left of the picture the result is
// negative. Place keeps the width at 1 or more, so the division is defined.
double Placement::PictureX(int windowX) const {
  return (windowX * pixelsPerPointX - picture.x) * pc::kScreenWidth / picture.w;
}
double Placement::PictureY(int windowY) const {
  return (windowY * pixelsPerPointY - picture.y) * pc::kScreenHeight / picture.h;
}
int Placement::WindowX(double pictureX) const {
  return static_cast<int>((picture.x + pictureX * picture.w / pc::kScreenWidth) / pixelsPerPointX);
}
int Placement::WindowY(double pictureY) const {
  return static_cast<int>((picture.y + pictureY * picture.h / pc::kScreenHeight) / pixelsPerPointY);
}
// A picture 640 wide at 2 pixels per point gives 640 / 320 / 2 = 1.
double Placement::PointsPerPixelX() const {
  return static_cast<double>(picture.w) / pc::kScreenWidth / pixelsPerPointX;
}
double Placement::PointsPerPixelY() const {
  return static_cast<double>(picture.h) / pc::kScreenHeight / pixelsPerPointY;
}

}  // namespace host::windowparts
