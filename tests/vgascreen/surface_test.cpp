// The drawing surface: pixels, boxes and lines through the clip window.
#include <vector>

#include "screen_fixture.h"

namespace {

using SurfaceTest = ScreenTest;

// Checks the drawing calls by filling the picture with a pattern, drawing, and comparing the set
// of changed pixels with the expected one. Most drawing uses colour 0, which the pattern of bytes
// 100..249 does not contain, so a written pixel shows as changed. The tests share two pieces of
// state with the library, the picture memory and the clip window. The fixture starts both afresh
// for each test, but within a test a clip window stays in force until the next call that sets it,
// so the order of the steps matters.
struct PlotCase {
  int x, y;
  bool drawn;
};

TEST_F(SurfaceTest, PlotPixelObeysAnInclusiveClipWindow) {
  // No SetClip has run yet, so these cases also rely on the window being the whole screen after
  // start-up. The last one uses the extremes of int16_t.
  const std::vector<PlotCase> fullScreen = {
      {0, 0, true},   {319, 199, true}, {319, 0, true}, {0, 199, true},         {320, 0, false},
      {-1, 5, false}, {0, 200, false},  {5, -1, false}, {-32768, 32767, false},
  };
  for (const PlotCase& c : fullScreen) {
    // Refilled for each case, so an earlier case's pixel cannot count as a change here.
    FillPattern();
    const PictureCopy before = Snapshot();
    PlotPixel(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 0);
    EXPECT_EQ(Changed(before), (c.drawn ? Points{{c.x, c.y}} : Points{})) << c.x << "," << c.y;
  }

  SetClip(60, 60, 260, 140);
  // Both corners belong to the window: x = 260 is drawn, x = 261 is not.
  const std::vector<PlotCase> narrowed = {
      {60, 60, true},   {260, 140, true},  {60, 140, true},  {260, 60, true},   {100, 100, true},
      {59, 100, false}, {261, 100, false}, {100, 59, false}, {100, 141, false}, {0, 0, false},
  };
  for (const PlotCase& c : narrowed) {
    FillPattern();
    const PictureCopy before = Snapshot();
    PlotPixel(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 0);
    EXPECT_EQ(Changed(before), (c.drawn ? Points{{c.x, c.y}} : Points{})) << c.x << "," << c.y;
  }
}

// A run plotted at once lands as PlotPixel would plot each of its pixels: runs shorter and longer
// than the copy's 16-byte pieces, across each edge of the window and of the screen, or outside.
TEST_F(SurfaceTest, PlotRowIsPlotPixelAlongTheRun) {
  struct RowCase {
    int x, y, count;
  };
  // Each run is tried in both windows. In the narrowed one, {30, 100, 31} covers x = 30..60 and
  // only its last pixel lands, with colours[30] = 230. A count of 0 must write nothing.
  const std::vector<RowCase> runs = {
      {1, 1, 61},    {101, 62, 61}, {0, 0, 320},    {-5, 10, 20},   {310, 199, 20}, {50, 59, 17},
      {40, 100, 16}, {40, 100, 15}, {255, 100, 1},  {259, 100, 3},  {30, 100, 31},  {100, 141, 61},
      {261, 100, 8}, {10, 100, 0},  {-40, 100, 30}, {300, 100, 16}, {0, 200, 10},   {0, -1, 10},
  };
  std::vector<uint8_t> colours(320);
  // The values wrap at 256 (index 56 gives 0), but neighbours always differ, so a run shifted by
  // one pixel shows.
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(200 + i);
  // The full screen has to come first: the narrowed window is not undone afterwards.
  for (const bool narrowed : {false, true}) {
    if (narrowed) SetClip(60, 60, 260, 140);
    for (const RowCase& c : runs) {
      FillPattern();
      for (int i = 0; i < c.count; ++i) {
        PlotPixel(static_cast<int16_t>(c.x + i), static_cast<int16_t>(c.y), colours[static_cast<std::size_t>(i)]);
      }
      // The picture drawn pixel by pixel is the expected one. Comparing all of the picture also
      // catches bytes PlotRow might write beside the run.
      const std::vector<uint8_t> byPixel(pc::pictureMemory, pc::pictureMemory + pc::kPictureBytes);
      FillPattern();
      PlotRow(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), colours.data(), c.count);
      const std::vector<uint8_t> byRow(pc::pictureMemory, pc::pictureMemory + pc::kPictureBytes);
      EXPECT_EQ(byRow, byPixel) << c.x << "," << c.y << " x " << c.count << (narrowed ? " narrowed" : "");
    }
  }
}

TEST_F(SurfaceTest, ReadPixelIgnoresTheWindowAndGivesZeroOffTheScreen) {
  FillPattern();
  SetClip(60, 60, 260, 140);
  // (0, 0) and (319, 199) lie outside the clip window and must still give their pattern bytes.
  // These are at least 100, so they cannot be mistaken for the 0 given off the screen.
  EXPECT_EQ(ReadPixel(0, 0), PatternAt(0, 0));
  EXPECT_EQ(ReadPixel(319, 199), PatternAt(319, 199));
  EXPECT_EQ(ReadPixel(100, 100), PatternAt(100, 100));
  for (const Point& off : {Point{-1, 0}, Point{320, 0}, Point{0, -1}, Point{0, 200}, Point{-32768, 32767}}) {
    EXPECT_EQ(ReadPixel(static_cast<int16_t>(off.first), static_cast<int16_t>(off.second)), 0)
        << off.first << "," << off.second;
  }
}

struct BoxCase {
  int x1, y1, x2, y2;
  Points filled;
};

TEST_F(SurfaceTest, FillBoxTakesCornersInEitherOrderAndCutsAtTheWindow) {
  // An empty set means that nothing may change: one such box lies right of the screen, the other
  // above it.
  const std::vector<BoxCase> cases = {
      {5, 5, 10, 10, Box(5, 5, 10, 10)},
      {10, 10, 5, 5, Box(5, 5, 10, 10)},
      {10, 5, 5, 10, Box(5, 5, 10, 10)},
      {-5, -5, 3, 3, Box(0, 0, 3, 3)},
      {3, 3, -5, -5, Box(0, 0, 3, 3)},
      {400, 10, 500, 20, {}},
      {10, -30, 20, -1, {}},
      {315, 195, 400, 300, Box(315, 195, 319, 199)},
      {7, 9, 7, 9, {{7, 9}}},
  };
  for (const BoxCase& c : cases) {
    FillPattern();
    const PictureCopy before = Snapshot();
    FillBox(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
            static_cast<int16_t>(c.y2), 0);
    EXPECT_EQ(Changed(before), c.filled) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }

  FillPattern();
  const PictureCopy before = Snapshot();
  SetClip(60, 60, 260, 140);
  FillBox(0, 0, 100, 100, 0);
  FillBox(250, 130, 400, 400, 0);
  // The window cuts the first box to 41 x 41 pixels and the second to 11 x 11. They do not
  // overlap, and a change outside both fails the comparison.
  Points expected = Box(60, 60, 100, 100);
  expected.merge(Box(250, 130, 260, 140));
  EXPECT_EQ(Changed(before), expected);
  // Changed only tells that a pixel differs; this checks the colour written.
  EXPECT_EQ(At(80, 80), 0);
}

TEST_F(SurfaceTest, AWindowThatMissesTheScreenDrawsNothing) {
  FillPattern();
  const PictureCopy before = Snapshot();
  // Left ends up greater than right, so no column lies inside, although the box drawn next covers
  // the whole screen.
  SetClip(400, 0, 500, 199);  // left 400, right 319
  FillBox(0, 0, 319, 199, 0);
  ClearScreen();
  PlotPixel(319, 10, 0);
  SetClip(0, -50, 319, -10);  // top 0, bottom -10
  FillBox(0, -100, 319, 199, 0);
  PlotPixel(0, 0, 0);
  // One comparison covers both windows, as the picture is not refilled between them.
  EXPECT_EQ(Changed(before), Points{});
}

TEST_F(SurfaceTest, ClearScreenClearsOnlyTheWindow) {
  FillPattern();
  const PictureCopy before = Snapshot();
  SetClip(0, 0, 319, 189);
  ClearScreen();
  // Rows 190..199 must keep the pattern.
  EXPECT_EQ(Changed(before), Box(0, 0, 319, 189));
  EXPECT_EQ(At(319, 189), 0);
}

struct ClipCase {
  int x1, y1, x2, y2;
  ClipWindow expected;
};

TEST_F(SurfaceTest, SetClipOrdersTheCornersAndLimitsThemToTheScreen) {
  const std::vector<ClipCase> cases = {
      {60, 60, 260, 140, {60, 60, 260, 140}},
      {260, 140, 60, 60, {60, 60, 260, 140}},
      {260, 60, 60, 140, {60, 60, 260, 140}},
      {-20, -20, 400, 300, {0, 0, 319, 199}},
      {400, 300, -20, -20, {0, 0, 319, 199}},
      // Nothing but the four limits is adjusted.
      {400, 250, 500, 300, {400, 250, 319, 199}},
  };
  for (const ClipCase& c : cases) {
    SetClip(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
            static_cast<int16_t>(c.y2));
    // No case expects -1, so an output that GetClip left unwritten would show.
    int16_t left = -1, top = -1, right = -1, bottom = -1;
    GetClip(left, top, right, bottom);
    EXPECT_EQ(left, c.expected.left) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(top, c.expected.top);
    EXPECT_EQ(right, c.expected.right);
    EXPECT_EQ(bottom, c.expected.bottom);
  }
}

TEST_F(SurfaceTest, TheSavedWindowIsOneSlot) {
  int16_t left, top, right, bottom;
  SetClip(60, 60, 260, 140);
  SaveClipFullScreen();
  GetClip(left, top, right, bottom);
  EXPECT_EQ((std::array<int16_t, 4>{left, top, right, bottom}), (std::array<int16_t, 4>{0, 0, 319, 199}));
  RestoreClip();
  GetClip(left, top, right, bottom);
  EXPECT_EQ((std::array<int16_t, 4>{left, top, right, bottom}), (std::array<int16_t, 4>{60, 60, 260, 140}));

  // A second save overwrites the first: the restore gives the whole screen.
  SaveClipFullScreen();
  // This save stores the full screen set by the save before it, and the first stored window is
  // gone.
  SaveClipFullScreen();
  RestoreClip();
  GetClip(left, top, right, bottom);
  EXPECT_EQ((std::array<int16_t, 4>{left, top, right, bottom}), (std::array<int16_t, 4>{0, 0, 319, 199}));
}

struct LineCase {
  int x1, y1, x2, y2;
  // A set holds neither order nor repeats, so the cases fix which pixels are drawn, not the
  // sequence.
  Points pixels;
};

TEST_F(SurfaceTest, DrawLineWalksFromEndToEnd) {
  // The longer axis advances one pixel a step and the other is rounded to the nearest: from (0, 0)
  // to (3, 1), x = 1 gives y = 1/3, so 0, and x = 2 gives 2/3, so 1. The reversed line must cover
  // the same pixels.
  const std::vector<LineCase> cases = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {10, 10, 10, 10, {{10, 10}}},
      {5, 5, 8, 8, {{5, 5}, {6, 6}, {7, 7}, {8, 8}}},
      {8, 5, 5, 8, {{8, 5}, {7, 6}, {6, 7}, {5, 8}}},
      {20, 30, 20, 27, {{20, 30}, {20, 29}, {20, 28}, {20, 27}}},
      {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      // Through PlotPixel: the part off the screen is cut.
      {-2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {318, 198, 322, 202, {{318, 198}, {319, 199}}},
  };
  for (const LineCase& c : cases) {
    FillPattern();
    const PictureCopy before = Snapshot();
    DrawLine(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
             static_cast<int16_t>(c.y2), 0);
    EXPECT_EQ(Changed(before), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

}  // namespace
