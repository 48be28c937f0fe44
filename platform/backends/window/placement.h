// placement.h - where the picture goes in the window: the largest whole multiple of its shown
// shape (4:3 like a VGA monitor, or square pixels) that fits the drawable, centred, and the
// mapping between window points (where the pointer is) and picture pixels through it. Pure
// arithmetic, no SDL; the presenter lays out with it on its side and the program's thread maps
// the pointer with its own copy.
#pragma once

#include "pc.h"
#include "shown_shape.h"

namespace host::windowparts {

// A rectangle of drawable pixels.
struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// The picture's height in the units its width is 320 of: 240 shown 4:3 (each pixel 1.2 high), 200
// with square pixels.
constexpr int ShownHeightUnits(bool squarePixels) { return media::ShownHeight(1, squarePixels); }

struct Placement {
  Rect picture{0, 0, pc::kScreenWidth, pc::kScreenHeight};
  // The drawable's pixels per window point (2 on a high-density display).
  double pixelsPerPointX = 1.0;
  double pixelsPerPointY = 1.0;

  // Window points to picture pixels (may lie off the picture).
  double PictureX(int windowX) const;
  double PictureY(int windowY) const;
  // Picture pixels to window points.
  int WindowX(double pictureX) const;
  int WindowY(double pictureY) const;
  // Window points per picture pixel.
  double PointsPerPixelX() const;
  double PointsPerPixelY() const;
};

// The picture in a drawable of outW x outH pixels, of a window of winW x winH points: the largest
// integer multiple of the shown shape that fits, centred; when not even one fits, the largest size
// of that shape that does (never smaller than a pixel).
Placement Place(int outW, int outH, int winW, int winH, bool squarePixels);

}  // namespace host::windowparts
