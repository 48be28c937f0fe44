// The crosshair, the rubber-band frame and the pointer handlers, with their save-under.
#include <vector>

#include "host.h"
#include "machine_internal.h"
#include "runtime.h"
#include "screen_fixture.h"

namespace {

using PointerTest = ScreenTest;

// The nine points of the crosshair at (x, y), centre and inner points first, arm ends last.
std::vector<Point> CrosshairPoints(int x, int y) {
  return {{x, y}, {x + 2, y}, {x - 2, y}, {x, y + 2}, {x, y - 2}, {x + 3, y}, {x - 3, y}, {x, y + 3}, {x, y - 3}};
}

Points OnScreen(const std::vector<Point>& points) {
  Points result;
  for (const Point& p : points) {
    if (p.first >= 0 && p.first < 320 && p.second >= 0 && p.second < 200) result.insert(p);
  }
  return result;
}

// Outline of the rectangle (l, t)-(r, b), cut to the screen.
Points Outline(int l, int t, int r, int b) {
  std::vector<Point> points;
  for (int x = l; x <= r; ++x) {
    points.push_back({x, t});
    points.push_back({x, b});
  }
  for (int y = t; y <= b; ++y) {
    points.push_back({l, y});
    points.push_back({r, y});
  }
  return OnScreen(points);
}

TEST_F(PointerTest, CrosshairDrawsNinePointsAndPutsThePictureBack) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  DrawCrosshair(100, 50, 15);
  const std::vector<Point> points = CrosshairPoints(100, 50);
  EXPECT_EQ(Changed(pattern), Points(points.begin(), points.end()));
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(At(points[k].first, points[k].second), k < 5 ? 15 : 255) << "point " << k;
  }

  // The same place again changes nothing, whatever the colour and whatever was drawn over it.
  PlotPixel(100, 50, 42);
  const PictureCopy drawn = Snapshot();
  DrawCrosshair(100, 50, 15);
  DrawCrosshair(100, 50, 3);
  EXPECT_EQ(Changed(drawn), Points{});

  // Moving puts back exactly what was saved (the pixel drawn over the crosshair is lost).
  DrawCrosshair(200, 150, 15);
  PictureCopy expected = pattern;
  const std::vector<Point> moved = CrosshairPoints(200, 150);
  for (size_t k = 0; k < 9; ++k) {
    expected[static_cast<size_t>(320 * moved[k].second + moved[k].first)] = k < 5 ? 15 : 255;
  }
  EXPECT_EQ(Changed(expected), Points{});

  DrawCrosshair(-1, -1, 15);  // off the screen: draws nothing, restores the old place
  EXPECT_EQ(Changed(pattern), Points{});
}

TEST_F(PointerTest, CrosshairAtTheScreenCorner) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  DrawCrosshair(0, 0, 15);
  EXPECT_EQ(Changed(pattern), (Points{{0, 0}, {2, 0}, {0, 2}, {3, 0}, {0, 3}}));
  DrawCrosshair(319, 199, 15);
  EXPECT_EQ(Changed(pattern), (Points{{319, 199}, {317, 199}, {319, 197}, {316, 199}, {319, 196}}));
  HideCrosshair();
  EXPECT_EQ(Changed(pattern), Points{});
}

TEST_F(PointerTest, CrosshairStaysInsideTheWindow) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  SetClip(60, 60, 260, 140);
  DrawCrosshair(61, 60, 15);
  EXPECT_EQ(Changed(pattern), (Points{{61, 60}, {63, 60}, {61, 62}, {64, 60}, {61, 63}}));
  HideCrosshair();
  EXPECT_EQ(Changed(pattern), Points{});
}

struct FrameCase {
  int x1, y1, x2, y2;
};

TEST_F(PointerTest, FrameDrawsItsOutlineAndPutsThePictureBack) {
  const std::vector<FrameCase> cases = {
      {10, 20, 60, 40}, {60, 40, 10, 20}, {50, 50, 50, 50},     {10, 20, 60, 20},
      {30, 10, 30, 60}, {5, 5, 6, 6},     {5, 5, 7, 7},         {0, 0, 319, 199},
      {0, 0, 5, 5},     {-5, -5, 10, 10}, {300, 190, 400, 300}, {-10, -10, 330, 220},
  };
  for (const FrameCase& c : cases) {
    StartScreenLibrary();
    FillPattern();
    const PictureCopy pattern = Snapshot();
    DrawFrame(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
              static_cast<int16_t>(c.y2), 3);
    const Points outline =
        Outline(std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2), std::max(c.y1, c.y2));
    EXPECT_EQ(Changed(pattern), outline) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    for (const Point& p : outline) {
      EXPECT_EQ(At(p.first, p.second), 3);
    }
    HideFrame();
    EXPECT_EQ(Changed(pattern), Points{}) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(PointerTest, FrameMovesOverItsOwnOutline) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  DrawFrame(10, 20, 60, 40, 3);
  // The same rectangle with its corners swapped returns at once: the pixel drawn stays.
  PlotPixel(10, 20, 42);
  const PictureCopy drawn = Snapshot();
  DrawFrame(60, 40, 10, 20, 9);
  EXPECT_EQ(Changed(drawn), Points{});

  // Overlapping moves, narrowing to a line and growing again, end on the untouched pattern
  // apart from the pixel drawn over the first frame, which its restore takes back.
  DrawFrame(20, 30, 70, 50, 3);
  DrawFrame(20, 30, 70, 30, 4);
  DrawFrame(20, 30, 20, 30, 5);
  DrawFrame(0, 0, 319, 199, 6);
  EXPECT_EQ(Changed(pattern), Outline(0, 0, 319, 199));
  HideFrame();
  EXPECT_EQ(Changed(pattern), Points{});
}

TEST_F(PointerTest, FrameTooLargeForTheSaveBufferIsRefused) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  DrawFrame(10, 20, 60, 40, 3);
  const PictureCopy drawn = Snapshot();
  // 2 * 1020 entries: one more than the buffer holds.
  DrawFrame(-300, 50, 719, 51, 4);
  EXPECT_EQ(Changed(drawn), Points{});
  DrawFrame(-30000, -30000, 30000, 30000, 4);
  EXPECT_EQ(Changed(drawn), Points{});
  EXPECT_EQ((std::array<int16_t, 4>{frameLeft, frameTop, frameRight, frameBottom}),
            (std::array<int16_t, 4>{10, 20, 60, 40}));
  // The largest that fits: 2 * 1019 + 0 entries.
  DrawFrame(-300, 50, 718, 51, 4);
  EXPECT_EQ(Changed(pattern), Outline(0, 50, 319, 51));
  HideFrame();
  EXPECT_EQ(Changed(pattern), Points{});
}

TEST_F(PointerTest, TheFirstFrameAfterStartUpChangesOnlyItsOutline) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  DrawFrame(0, 0, 20, 10, 3);
  EXPECT_EQ(Changed(pattern), Outline(0, 0, 20, 10));
  DrawCrosshair(0, 100, 15);
  Points expected = Outline(0, 0, 20, 10);
  expected.merge(OnScreen(CrosshairPoints(0, 100)));
  EXPECT_EQ(Changed(pattern), expected);
}

struct MotionCase {
  int start, delta, scaled, pixel;
};

TEST_F(PointerTest, MotionIsClampedOnTheFinePosition) {
  const std::vector<MotionCase> cases = {
      {1270, 20, 1276, 319}, {2, -3, 0, 0},     {640, 3, 643, 160},       {643, 1, 644, 161},
      {1276, 4, 1276, 319},  {0, -1, 0, 0},     {1276, 32767, 1276, 319}, {0, -32768, 0, 0},
      {1276, -32768, 0, 0},  {100, 7, 107, 26},
  };
  for (const MotionCase& c : cases) {
    scaledX = static_cast<int16_t>(c.start);
    scaledY = static_cast<int16_t>(c.start * 796 / 1276);
    int16_t x = -1, y = -1;
    PointerMotion(static_cast<int16_t>(c.delta), 0, x, y);
    EXPECT_EQ(scaledX, c.scaled) << c.start << " + " << c.delta;
    EXPECT_EQ(x, c.pixel) << c.start << " + " << c.delta;
    EXPECT_EQ(y, scaledY / 4);
  }
  // Rows clamp at 199.
  scaledY = 790;
  int16_t x = -1, y = -1;
  PointerMotion(0, 10, x, y);
  EXPECT_EQ(scaledY, 796);
  EXPECT_EQ(y, 199);
  // Pushing further against the edge builds up no reserve.
  PointerMotion(0, 100, x, y);
  PointerMotion(0, -4, x, y);
  EXPECT_EQ(y, 198);
}

TEST_F(PointerTest, MotionDrawsThePointerOnlyWhileShown) {
  OpenScreen();
  FillPattern();
  const PictureCopy pattern = Snapshot();
  int16_t x = 0, y = 0;
  PointerMotion(40, -40, x, y);
  EXPECT_EQ((Point{x, y}), (Point{170, 90}));
  EXPECT_EQ(Changed(pattern), Points{});

  ShowPointer();
  const std::vector<Point> at = CrosshairPoints(170, 90);
  EXPECT_EQ(Changed(pattern), Points(at.begin(), at.end()));
  EXPECT_EQ(At(170, 90), 15);
  EXPECT_EQ(At(173, 90), 255);
  PointerMotion(4, 0, x, y);
  const std::vector<Point> moved = CrosshairPoints(171, 90);
  EXPECT_EQ(Changed(pattern), Points(moved.begin(), moved.end()));
}

TEST_F(PointerTest, ShowsAndHidesNest) {
  OpenScreen();
  FillPattern();
  const PictureCopy pattern = Snapshot();
  HidePointer();
  HidePointer();
  ShowPointer();
  EXPECT_EQ(showCount, -1);
  EXPECT_EQ(Changed(pattern), Points{});
  ShowPointer();
  EXPECT_EQ(Changed(pattern), Points{});

  ShowPointer();  // showCount 1: on screen at the centre
  const std::vector<Point> centre = CrosshairPoints(160, 100);
  EXPECT_EQ(Changed(pattern), Points(centre.begin(), centre.end()));
  ShowPointer();
  HidePointer();  // still 1
  EXPECT_EQ(Changed(pattern), Points(centre.begin(), centre.end()));
  HidePointer();
  EXPECT_EQ(Changed(pattern), Points{});

  int16_t x, y;
  PointerMotion(-400, 0, x, y);  // moved while hidden
  ShowPointer();
  const std::vector<Point> moved = CrosshairPoints(60, 100);
  EXPECT_EQ(Changed(pattern), Points(moved.begin(), moved.end()));
}

// A program hides the pointer before it draws: the machine sees the screen there with the
// crosshair still on it, as the monitor showed it until then.
TEST_F(PointerTest, HidingThePointerShowsTheMachineTheScreenWithThePointerOnIt) {
  OpenScreen();
  FillPattern();
  ShowPointer();  // at the centre
  host::KeyStroke('k', 0);
  ASSERT_EQ(rt::ReadKey(), 'k');
  FillBox(10, 10, 20, 20, 7);  // the key's drawing
  PictureCopy expected = Snapshot();
  HidePointer();
  FillBox(0, 0, 319, 199, 0);  // the next picture covers it all
  ShowPointer();
  EXPECT_FALSE(rt::KeyPressed());
  const pc::internal::ScreenCopy* kept = pc::internal::TakeScreenAfterKey();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(std::memcmp(kept->picture, expected.data(), expected.size()), 0);
  EXPECT_EQ(kept->picture[320 * 100 + 160], 15) << "the crosshair's centre";
}

TEST_F(PointerTest, SelectPointerAcceptsOnlyFilledEntries) {
  for (const uint16_t n : {uint16_t{1}, uint16_t{31}, uint16_t{32767}, uint16_t{32768}, uint16_t{65535}}) {
    SelectPointer(n);
    EXPECT_EQ(currentPointer, 0) << n;
  }
  SelectPointer(0);
  EXPECT_EQ(currentPointer, 0);
}

TEST_F(PointerTest, HandOutHandlersFillsTheFourHandlers) {
  MotionHandler motion = nullptr;
  SelectHandler select = nullptr;
  HideHandler hide = nullptr;
  ShowHandler show = nullptr;
  HandOutHandlers(motion, select, hide, show);
  EXPECT_EQ(motion, &PointerMotion);
  EXPECT_EQ(select, &SelectPointer);
  EXPECT_EQ(hide, &HidePointer);
  EXPECT_EQ(show, &ShowPointer);
}

TEST_F(PointerTest, PointerObjectsDrawThroughTheirTable) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  CrosshairPointer pointer;
  CreateCrosshairPointer(pointer, 7);
  EXPECT_EQ(pointer.colour, 7);
  pointer.operations->Draw(pointer, 50, 60);
  EXPECT_EQ(At(50, 60), 7);
  EXPECT_EQ(At(53, 60), 255);
  pointer.operations->Destroy(pointer);
  HideCrosshair();
  EXPECT_EQ(Changed(pattern), Points{});
}

}  // namespace
