// diffcomp in-process: panels and their colours, change statistics, the block average, the probe
// readout, and the mean of the randomly rounded lattice against the real lattice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "diffcomp.h"
#include "host.h"
#include "mousepoll.h"
#include "pc.h"
#include "picture_text.h"
#include "program_testing.h"
#include "vgascreen.h"

namespace {

using namespace diffcomp;
using difftest::ReadText;

class DiffcompTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartProgramForTest(StartMousePoll);
    StartDiffcomp();
    OpenScreen();
    AllocateLattices(lattices);
  }
  void TearDown() override {
    CloseScreen();
    ReleaseLattices(lattices);
  }
  static uint8_t At(int x, int y) { return pc::pictureMemory[320 * y + x]; }
  static std::string Text(int x, int y, int n) { return ReadText(pc::pictureMemory, x, y, n); }
  static uint8_t& Byte(int x, int y) { return BytePair().current->cells[CellIndex(x, y)]; }
  static float& Real(int x, int y) { return lattices.realPair.current->cells[CellIndex(x, y)]; }
  static float& Mean(int x, int y) { return lattices.mean->cells[CellIndex(x, y)]; }
  static void PointAt(int px, int py) { host::PointerMoveTo(px, py); }
};

// ---- Panels -----------------------------------------------------------------------------------

struct ColourCase {
  uint8_t b;
  float r;
  float m;
  uint8_t byte, real, mean, realMinusByte, realMinusMean, byteMinusRoundedReal;
};

TEST_F(DiffcompTest, PanelsShowEachCellTransposedWithColoursWrappedToEightBits) {
  const ColourCase cases[] = {
      // A neighbour of a source after one step, in both roundings.
      {31, 31.75f, 31.0f, 31, 31, 31, 48, 96, 216},
      {32, 31.75f, 32.0f, 32, 31, 32, 240, 224, 0},
      // Real 0.25 above and below the byte.
      {5, 5.25f, 5.0f, 5, 5, 5, 16, 32, 0},
      {5, 4.75f, 5.0f, 5, 4, 5, 240, 224, 0},
      // Round goes half to even: 2.5 to 2, 3.5 to 4.
      {3, 2.5f, 2.5f, 3, 2, 2, 224, 0, 40},
      {3, 3.5f, 0.0f, 3, 3, 0, 32, 192, 216},
      // A held cell holds the same value in both lattices.
      {255, 255.0f, 255.0f, 255, 255, 255, 0, 0, 0},
      {128, 128.0f, 128.0f, 128, 128, 128, 0, 0, 0},
      // No clamping: 300 gives 44, -16320 gives 64, 10200 gives 216, -1 gives 255.
      {255, 0.0f, 300.0f, 255, 0, 44, 64, 0, 216},
      {1, 0.0f, 0.0078125f, 1, 0, 0, 192, 255, 40},
      // The difference is formed in double precision before the cut: 1e-30 - 1 is -1 there, so
      // the colour is that of -64, not of -63.99...
      {1, 1e-30f, 0.0f, 1, 0, 0, 192, 0, 40},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "b " << int(c.b) << " r " << c.r << " m " << c.m);
    // Cell (3, 5) at column left + 5, row top + 3; cell (5, 3) gets other values to catch a
    // panel drawn untransposed.
    Byte(3, 5) = c.b;
    Real(3, 5) = c.r;
    Mean(3, 5) = c.m;
    Byte(5, 3) = 77;
    Real(5, 3) = 77.0f;
    Mean(5, 3) = 77.0f;
    DrawPanels();
    EXPECT_EQ(At(10 + 5, 2 + 3), c.byte);
    EXPECT_EQ(At(10 + 5, 68 + 3), c.real);
    EXPECT_EQ(At(10 + 5, 134 + 3), c.mean);
    EXPECT_EQ(At(100 + 5, 68 + 3), c.realMinusByte);
    EXPECT_EQ(At(100 + 5, 134 + 3), c.realMinusMean);
    EXPECT_EQ(At(190 + 5, 68 + 3), c.byteMinusRoundedReal);
    EXPECT_EQ(At(10 + 3, 2 + 5), 77);
  }
}

TEST_F(DiffcompTest, PanelsCoverTheirSquaresAndNothingElse) {
  for (int i = 0; i < kLatticeCells; ++i) {
    BytePair().current->cells[i] = 200;
    lattices.realPair.current->cells[i] = 100.0f;
    lattices.mean->cells[i] = 50.0f;
  }
  DrawPanels();
  const struct {
    int left, top;
    uint8_t colour;
  } squares[] = {
      {10, 2, 200},   {10, 68, 100}, {10, 134, 50}, {100, 68, 0},  // (100 - 200) * 64 = -6400, low byte 0
      {100, 134, 0},                                               // (100 - 50) * 128 = 6400
      {190, 68, 160},                                              // (200 - 100) * 40 = 4000
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int expected = 0;
      for (const auto& s : squares) {
        if (x >= s.left && x < s.left + 64 && y >= s.top && y < s.top + 64) expected = s.colour;
      }
      ASSERT_EQ(At(x, y), expected) << "pixel " << x << "," << y;
    }
  }
}

// Every cell a different colour in each panel, so a cell drawn at any other pixel shows.
TEST_F(DiffcompTest, PanelsShowEveryCellAtItsTransposedPixel) {
  for (int x = 0; x < kLatticeSide; ++x) {
    for (int y = 0; y < kLatticeSide; ++y) {
      Byte(x, y) = static_cast<uint8_t>(x + 3 * y);
      Real(x, y) = static_cast<float>((5 * x + y) % 256);
      Mean(x, y) = static_cast<float>((x + 7 * y) % 256);
    }
  }
  DrawPanels();
  for (int x = 0; x < kLatticeSide; ++x) {
    for (int y = 0; y < kLatticeSide; ++y) {
      SCOPED_TRACE(::testing::Message() << "cell " << x << "," << y);
      const uint8_t b = Byte(x, y);
      const float r = Real(x, y);
      const float m = Mean(x, y);
      ASSERT_EQ(At(10 + y, 2 + x), b);
      ASSERT_EQ(At(10 + y, 68 + x), RealColour(r));
      ASSERT_EQ(At(10 + y, 134 + x), RealColour(m));
      ASSERT_EQ(At(100 + y, 68 + x), RealMinusByteColour(r, b));
      ASSERT_EQ(At(100 + y, 134 + x), RealMinusMeanColour(r, m));
      ASSERT_EQ(At(190 + y, 68 + x), ByteMinusRoundedRealColour(b, r));
    }
  }
}

TEST_F(DiffcompTest, PanelsKeepToTheClipWindow) {
  for (int i = 0; i < kLatticeCells; ++i) BytePair().current->cells[i] = 200;
  SetClip(20, 10, 40, 30);  // inside the byte panel
  DrawPanels();
  SaveClipFullScreen();
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= 20 && x <= 40 && y >= 10 && y <= 30;
      ASSERT_EQ(At(x, y), inside ? 200 : 0) << "pixel " << x << "," << y;
    }
  }
}

TEST(RoundedRealTest, NearestIntegerWithHalvesToEven) {
  const float cases[] = {0.0f,       0.5f,       1.5f,        2.5f,   -0.5f,   -1.5f,       -2.5f,
                         3.4999998f, 31.75f,     254.5f,      1e-30f, -1e-30f, 4194304.5f,  4194305.5f,
                         8388607.5f, 8388609.0f, -8388607.5f, 1e30f,  -1e30f,  16777217.0f, 0.49999997f};
  for (float r : cases) {
    EXPECT_EQ(RoundedReal(r), std::nearbyint(r)) << "r = " << r;
  }
}

// ---- Statistics -------------------------------------------------------------------------------

TEST_F(DiffcompTest, StatisticsMeasureTheChangeOfTheLastStep) {
  ByteGrid& bc = *BytePair().current;
  ByteGrid& bp = *BytePair().previous;
  RealGrid& rc = *lattices.realPair.current;
  RealGrid& rp = *lattices.realPair.previous;
  // Nothing changed.
  EXPECT_EQ(NetByteChange(BytePair()), 0);
  EXPECT_EQ(MaxByteChange(BytePair()), 0);
  EXPECT_EQ(TotalRealChange(lattices.realPair), 0.0f);
  EXPECT_EQ(MaxRealChange(lattices.realPair), 0.0f);

  // Interior changes count; a border change counts only in TotalRealChange.
  bc.cells[CellIndex(5, 5)] = 30;
  bp.cells[CellIndex(6, 6)] = 40;
  bc.cells[CellIndex(0, 9)] = 100;
  rc.cells[CellIndex(5, 5)] = 0.5f;
  rp.cells[CellIndex(6, 6)] = 1.25f;
  rc.cells[CellIndex(63, 9)] = 3.0f;
  EXPECT_EQ(NetByteChange(BytePair()), 30 - 40);
  EXPECT_EQ(MaxByteChange(BytePair()), 40);
  EXPECT_EQ(TotalRealChange(lattices.realPair), 4.75f);
  EXPECT_EQ(MaxRealChange(lattices.realPair), 1.25f);

  // The net change wraps in 16 bits: 3844 cells up by 255 is 980220, -2820 after the wrap.
  std::fill(std::begin(bp.cells), std::end(bp.cells), uint8_t{0});
  std::fill(std::begin(bc.cells), std::end(bc.cells), uint8_t{255});
  EXPECT_EQ(NetByteChange(BytePair()), -2820);
  EXPECT_EQ(MaxByteChange(BytePair()), 255);
}

TEST_F(DiffcompTest, StatisticsTextsOfAStepWithoutChange) {
  ShowStatistics();
  EXPECT_EQ(Text(100, 10, 6), "     0");
  EXPECT_EQ(Text(180, 10, 6), "     0");
  EXPECT_EQ(Text(100, 20, 6), "  0.00");
  EXPECT_EQ(Text(180, 20, 6), "  0.00");
  EXPECT_EQ(Text(100, 30, 6), "......");  // no block average yet
}

TEST_F(DiffcompTest, BlockAverageIsPrintedAfterTheFiftyNinthValueOfEachBlockOfSixty) {
  // d = 1, 2, 3, ...: the first block prints the mean of 1..59, the second of 61..119.
  for (int step = 1; step <= 200; ++step) {
    const bool due = FoldIntoBlockAverage(static_cast<int16_t>(step));
    const bool expected = step == 59 || step == 119 || step == 179;
    ASSERT_EQ(due, expected) << "step " << step;
    if (step == 59) {
      EXPECT_FLOAT_EQ(blockAverage, 30.0f);
    } else if (step == 60) {
      EXPECT_FLOAT_EQ(blockAverage, 30.5f);
    } else if (step == 119) {
      EXPECT_FLOAT_EQ(blockAverage, 90.0f);
    }
  }
  // Through ShowStatistics: nothing at (100, 30) until the 59th step.
  StartBlockAverage();
  for (int step = 1; step <= 58; ++step) ShowStatistics();
  EXPECT_EQ(Text(100, 30, 6), "......");
  ShowStatistics();
  EXPECT_EQ(Text(100, 30, 6), "  0.00");
}

// ---- Probe readout ----------------------------------------------------------------------------

struct ProbeCase {
  int px, py;
  bool overPanel;
  const char* line1;
  const char* line2;
  double value;
};

TEST_F(DiffcompTest, ProbeFindsThePanelUnderThePointerAndItsCell) {
  // Cell (12, 10) of every panel: byte 3, real 2.5, mean 1.0.
  Byte(12, 10) = 3;
  Real(12, 10) = 2.5f;
  Mean(12, 10) = 1.0f;
  Byte(0, 0) = 9;
  Byte(63, 63) = 200;
  const std::string blank(12, ' ');
  const ProbeCase cases[] = {
      {20, 14, true, "Entier    ", blank.c_str(), 3.0},
      {20, 80, true, "Reel      ", blank.c_str(), 2.5},
      {20, 146, true, "Moyenne   ", blank.c_str(), 1.0},
      {110, 80, true, "Reel -", "Entier    ", -0.5},
      {110, 146, true, "Reel -", "Moyenne   ", 1.5},
      {200, 80, true, "Entier", "variation", 1.0},  // 3 - Round(2.5) = 3 - 2
      // The corners of the byte panel are inclusive.
      {10, 2, true, "Entier    ", blank.c_str(), 9.0},
      {73, 65, true, "Entier    ", blank.c_str(), 200.0},
      // Between and beside the panels, and over the statistics.
      {99, 80, false, "", "", 0.0},
      {164, 80, false, "", "", 0.0},
      {9, 14, false, "", "", 0.0},
      {74, 14, false, "", "", 0.0},
      {20, 1, false, "", "", 0.0},
      {20, 66, false, "", "", 0.0},
      {20, 198, false, "", "", 0.0},
      {120, 20, false, "", "", 0.0},
      {200, 20, false, "", "", 0.0},
      {200, 150, false, "", "", 0.0},
      {254, 80, false, "", "", 0.0},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pointer " << c.px << "," << c.py);
    const ProbeLines lines = ProbeAt(c.px, c.py);
    EXPECT_EQ(lines.overPanel, c.overPanel);
    EXPECT_EQ(lines.line1, c.overPanel ? c.line1 : blank);
    EXPECT_EQ(lines.line2, c.overPanel ? c.line2 : blank);
    if (c.overPanel) {
      EXPECT_DOUBLE_EQ(lines.value, c.value);
    }
  }
}

TEST_F(DiffcompTest, ReadoutPrintsLabelsAsTheyAreOverWhatWasThere) {
  Real(12, 10) = 2.5f;
  Mean(12, 10) = 1.0f;
  // Over the mean panel: a ten-character label, blanks, the value in five characters.
  PointAt(20, 146);
  ProbeReadout();
  EXPECT_EQ(Text(175, 135, 12), "Moyenne   ..");
  EXPECT_EQ(Text(175, 145, 12), std::string(12, ' '));
  EXPECT_EQ(Text(175, 165, 6), " 1.00.");
  // "Reel -" covers only its six cells: the end of "Moyenne" stays.
  PointAt(110, 146);
  ProbeReadout();
  EXPECT_EQ(Text(175, 135, 12), "Reel -e   ..");
  EXPECT_EQ(Text(175, 145, 12), "Moyenne     ");
  EXPECT_EQ(Text(175, 165, 6), " 1.50.");
  // Over the statistics: twelve blanks on each line erase the readout.
  PointAt(120, 20);
  ProbeReadout();
  for (int y : {135, 145, 165}) EXPECT_EQ(Text(175, y, 12), std::string(12, ' ')) << "line at " << y;
}

TEST_F(DiffcompTest, ReadoutPutsTheCrosshairOnTopOfTheFreshPanels) {
  for (int i = 0; i < kLatticeCells; ++i) BytePair().current->cells[i] = 40;
  DrawPanels();
  PointAt(30, 20);
  ProbeReadout();
  EXPECT_EQ(At(30, 20), 15);
  EXPECT_EQ(At(33, 20), 255);  // arm end
  // The panels drawn over it, the next readout at the same place shows it again.
  DrawPanels();
  EXPECT_EQ(At(30, 20), 40);
  ProbeReadout();
  EXPECT_EQ(At(30, 20), 15);
  EXPECT_EQ(At(33, 20), 255);
  // Moving away gives back what was under it.
  PointAt(30, 40);
  ProbeReadout();
  EXPECT_EQ(At(30, 20), 40);
  EXPECT_EQ(At(33, 20), 40);
  EXPECT_EQ(At(30, 40), 15);
}

// The readout and the statistics skip the texts that are on screen already. Drawing every text at
// every call must give the same picture after every call, with the crosshair over and around the
// texts and the lattices changing under the readout.
TEST_F(DiffcompTest, SkippedTextsLeaveThePictureAsDrawingThemAll) {
  // Pointer places (screen pixels): over panels, on the edges of the readout lines and of the
  // statistics, and over empty screen; each held for a step or two.
  const int places[][2] = {{20, 12},  {110, 80},  {176, 136}, {172, 133}, {270, 172}, {175, 144}, {178, 146},
                           {104, 12}, {147, 17},  {182, 22},  {227, 27},  {100, 30},  {150, 36},  {200, 80},
                           {20, 146}, {110, 146}, {266, 168}, {280, 150}, {171, 162}, {20, 80}};
  auto run = [&](bool drawEverything) {
    SetUp();
    rt::SetRandomSeed(77);
    PlaceHeldCells();
    auto text = [&](auto draw) {
      if (drawEverything) ForgetShownTexts();
      draw();
    };
    std::vector<std::vector<uint8_t>> pictures;
    auto keep = [&] { pictures.emplace_back(pc::pictureMemory, pc::pictureMemory + 64000); };
    for (int step = 0; step < 2 * static_cast<int>(std::size(places)); ++step) {
      PointAt(places[step / 2][0], places[step / 2][1]);
      text(ProbeReadout);
      keep();
      StepByteLattice(BytePair(), RoundingRule::RandomRound);
      text(ProbeReadout);
      keep();
      StepRealLattice(lattices.realPair);
      text(ProbeReadout);
      UpdateMean(*lattices.mean, lattices.meanCount, *BytePair().current);
      text(ProbeReadout);
      keep();
      DrawPanels();
      text(ShowStatistics);
      keep();
    }
    // The crosshair over a statistic that changes, then moved away while the statistic stays:
    // what it puts back must not stay on screen.
    const struct {
      int px, py;
      uint8_t change;
    } phases[] = {{144, 13, 5}, {144, 13, 9}, {300, 190, 9}, {300, 190, 9}};
    for (const auto& phase : phases) {
      std::fill(std::begin(BytePair().current->cells), std::end(BytePair().current->cells), uint8_t{0});
      std::fill(std::begin(BytePair().previous->cells), std::end(BytePair().previous->cells), uint8_t{0});
      Byte(5, 5) = phase.change;
      PointAt(phase.px, phase.py);
      text(ProbeReadout);
      keep();
      text(ShowStatistics);
      keep();
    }
    TearDown();
    return pictures;
  };
  const auto drawnAll = run(true);
  const auto skipping = run(false);
  ASSERT_EQ(skipping.size(), drawnAll.size());
  for (size_t k = 0; k < drawnAll.size(); ++k) {
    ASSERT_TRUE(skipping[k] == drawnAll[k]) << "picture " << k;
  }
  SetUp();  // for the fixture's TearDown
}

// ---- Physics ------------------------------------------------------------------------------------

TEST_F(DiffcompTest, MeanOfTheRandomlyRoundedLatticeStaysCloseToTheRealLattice) {
  // Unbiased rounding: once the real lattice has settled, the time average of the byte lattice
  // follows it. Restart the mean after the transient and average over many steps.
  rt::SetRandomSeed(2024);
  PlaceHeldCells();
  for (int step = 0; step < 6000; ++step) {
    StepByteLattice(BytePair(), RoundingRule::RandomRound);
    StepRealLattice(lattices.realPair);
    UpdateMean(*lattices.mean, lattices.meanCount, *BytePair().current);
  }
  RestartMean(lattices.meanCount);
  for (int step = 0; step < 6000; ++step) {
    StepByteLattice(BytePair(), RoundingRule::RandomRound);
    StepRealLattice(lattices.realPair);
    UpdateMean(*lattices.mean, lattices.meanCount, *BytePair().current);
  }
  double largest = 0.0;
  double sum = 0.0;
  double downward = 0.0;  // RoundDown would leave the mean well below the real lattice
  for (int x = 1; x <= 62; ++x) {
    for (int y = 1; y <= 62; ++y) {
      const double d = Real(x, y) - Mean(x, y);
      largest = std::max(largest, std::fabs(d));
      sum += std::fabs(d);
      downward += d;
    }
  }
  EXPECT_LT(largest, 0.5);
  EXPECT_LT(sum / 3844.0, 0.15);
  EXPECT_LT(std::fabs(downward / 3844.0), 0.15);
}

}  // namespace
