// The picture's place in the window (whole multiples of its shape, centred, letterboxed) and the
// pointer's mapping between window points and picture pixels through it.
#include "placement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host::windowparts {
namespace {

struct PlaceCase {
  const char* what;
  int outW, outH, winW, winH;
  bool squarePixels;
  Rect picture;
  double pixelsPerPointX, pixelsPerPointY;
};

const PlaceCase kPlaceCases[] = {
    {"fits exactly, 4:3", 960, 720, 960, 720, false, {0, 0, 960, 720}, 1, 1},
    {"fits exactly, square pixels", 960, 600, 960, 600, true, {0, 0, 960, 600}, 1, 1},
    {"letterboxed on all sides", 1000, 760, 1000, 760, false, {20, 20, 960, 720}, 1, 1},
    {"a wide screen: bars left and right", 1920, 1080, 1920, 1080, false, {320, 60, 1280, 960}, 1, 1},
    {"the same screen with square pixels", 1920, 1080, 1920, 1080, true, {160, 40, 1600, 1000}, 1, 1},
    {"4:3 is 240 high a unit: 719 high takes 2", 1600, 719, 1600, 719, false, {480, 119, 640, 480}, 1, 1},
    {"square pixels are 200 high a unit: 719 high takes 3", 1600, 719, 1600, 719, true, {320, 59, 960, 600}, 1, 1},
    {"one unit", 320, 240, 320, 240, false, {0, 0, 320, 240}, 1, 1},
    {"smaller than one unit, height limits", 200, 100, 200, 100, false, {33, 0, 133, 100}, 1, 1},
    {"smaller than one unit, width limits", 160, 300, 160, 300, false, {0, 90, 160, 120}, 1, 1},
    {"smaller than one unit, square pixels", 160, 300, 160, 300, true, {0, 100, 160, 100}, 1, 1},
    {"nothing to draw on: one pixel", 0, 0, 0, 0, false, {0, 0, 1, 1}, 1, 1},
    {"a high-density display: two pixels a point", 1920, 1440, 960, 720, false, {0, 0, 1920, 1440}, 2, 2},
    {"a renderer drawing finer across than down", 1920, 720, 960, 720, false, {480, 0, 960, 720}, 2, 1},
};

TEST(Placement, WholeMultiplesOfTheShapeCentredAndThePixelsPerPoint) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.what);
    const Placement p = Place(c.outW, c.outH, c.winW, c.winH, c.squarePixels);
    EXPECT_EQ(p.picture, c.picture) << p.picture.x << ", " << p.picture.y << ", " << p.picture.w << " x "
                                    << p.picture.h;
    EXPECT_DOUBLE_EQ(p.pixelsPerPointX, c.pixelsPerPointX);
    EXPECT_DOUBLE_EQ(p.pixelsPerPointY, c.pixelsPerPointY);
  }
}

TEST(Placement, PointsPerPixelFollowTheShapeTheScaleAndTheDensity) {
  struct Case {
    const char* what;
    Placement placement;
    double x, y;
  };
  const Case cases[] = {
      {"scale 3, 4:3", Place(960, 720, 960, 720, false), 3, 3.6},
      {"scale 3, square", Place(960, 600, 960, 600, true), 3, 3},
      {"scale 6 on two pixels a point", Place(1920, 1440, 960, 720, false), 3, 3.6},
      {"less than a point a pixel", Place(160, 120, 160, 120, false), 0.5, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(c.placement.PointsPerPixelX(), c.x);
    EXPECT_DOUBLE_EQ(c.placement.PointsPerPixelY(), c.y);
  }
}

TEST(Placement, PointsOnTheBordersLieOffThePicture) {
  const Placement p = Place(1000, 760, 1000, 760, false);  // 960 x 720 at (20, 20)
  EXPECT_DOUBLE_EQ(p.PictureX(20), 0.0);
  EXPECT_DOUBLE_EQ(p.PictureY(20), 0.0);
  EXPECT_LT(p.PictureX(19), 0.0);
  EXPECT_LT(p.PictureY(5), 0.0);
  EXPECT_DOUBLE_EQ(p.PictureX(980), 320.0);  // one past the last column
  EXPECT_DOUBLE_EQ(p.PictureY(740), 200.0);
  EXPECT_DOUBLE_EQ(p.PictureX(320), 100.0);
  EXPECT_DOUBLE_EQ(p.PictureY(380), 100.0);
}

// A picture pixel's centre in window points maps back into that pixel, wherever the picture
// stands and however many pixels a point the display has, where a pixel is a whole number of
// points or at least two (the window point is the centre's, truncated).
TEST(Placement, EveryPixelsCentreMapsBackToThatPixel) {
  const auto wide = [](double points) { return points >= 2 || (points >= 1 && points == std::floor(points)); };
  for (const PlaceCase& c : kPlaceCases) {
    const Placement p = Place(c.outW, c.outH, c.winW, c.winH, c.squarePixels);
    if (!wide(p.PointsPerPixelX()) || !wide(p.PointsPerPixelY())) continue;
    SCOPED_TRACE(c.what);
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      ASSERT_EQ(static_cast<int>(std::floor(p.PictureX(p.WindowX(x + 0.5)))), x) << "column " << x;
    }
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      ASSERT_EQ(static_cast<int>(std::floor(p.PictureY(p.WindowY(y + 0.5)))), y) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace host::windowparts
