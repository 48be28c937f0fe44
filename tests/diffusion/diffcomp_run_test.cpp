// diffcomp end to end on the headless machine: the picture after the first step, the readout,
// Space, the pause, keys of two codes, and the mean against the real lattice after a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "run_support.h"

namespace {

using difftest::Exists;
using difftest::PanelCell;
using difftest::Text;
using testsupport::LoadDump;
using testsupport::Picture;
using testsupport::RunHeadless;
using testsupport::TempFile;

const std::string kDiffcomp = DIFFCOMP_BINARY;

struct Place {
  int left, top;
};
constexpr Place kByte{10, 2}, kReal{10, 68}, kMean{10, 134};
constexpr Place kRealMinusByte{100, 68}, kRealMinusMean{100, 134}, kByteMinusRoundedReal{190, 68};

uint8_t Cell(const Picture& p, Place panel, int x, int y) { return PanelCell(p, panel.left, panel.top, x, y); }

// Panel pa of picture a shows what panel pb of picture b shows.
bool SameCells(const Picture& a, Place pa, const Picture& b, Place pb) {
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 64; ++y) {
      if (Cell(a, pa, x, y) != Cell(b, pb, x, y)) return false;
    }
  }
  return true;
}
bool SamePanel(const Picture& a, const Picture& b, Place panel) { return SameCells(a, panel, b, panel); }

// Lines of the readout: twelve cells each at rows 135, 145 and 165.
std::string Line(const Picture& p, int row) { return Text(p, 175, row, 12); }

TEST(DiffcompRun, FirstStepPanelsStatisticsAndReadoutOverASource) {
  // The pointer at (20, 12), over the source at cell (10, 10); moved once the driver is reset.
  const auto run =
      RunHeadless(kDiffcomp, "idle 1\nmove 20 12\nwait 1\ndump @/first.dump\nkey Escape\n", {"--seed", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture p = LoadDump(TempFile("first.dump"));
  difftest::ExpectHuePalette(p);

  const int sources[2][2] = {{10, 10}, {20, 40}};
  int net = 0;
  int largest = 0;
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 64; ++y) {
      SCOPED_TRACE(::testing::Message() << "cell " << x << "," << y);
      const uint8_t b = Cell(p, kByte, x, y);
      bool source = false;
      bool beside = false;
      for (const auto& s : sources) {
        source = source || (x == s[0] && y == s[1]);
        beside = beside || std::abs(x - s[0]) + std::abs(y - s[1]) == 1;
      }
      if (source || (x == 30 && y == 20)) {
        const uint8_t held = source ? 255 : 128;
        ASSERT_EQ(b, held);
        ASSERT_EQ(Cell(p, kReal, x, y), held);
        ASSERT_EQ(Cell(p, kMean, x, y), held);
        ASSERT_EQ(Cell(p, kRealMinusByte, x, y), 0);
        ASSERT_EQ(Cell(p, kRealMinusMean, x, y), 0);
        ASSERT_EQ(Cell(p, kByteMinusRoundedReal, x, y), 0);
      } else if (beside) {
        // 127 plus a draw, divided by 4; the real lattice has 31.75; the mean copies the bytes.
        ASSERT_TRUE(b == 31 || b == 32) << int(b);
        ASSERT_EQ(Cell(p, kReal, x, y), 31);
        ASSERT_EQ(Cell(p, kMean, x, y), b);
        ASSERT_EQ(Cell(p, kRealMinusByte, x, y), b == 31 ? 48 : 240);        // +0.75, -0.25
        ASSERT_EQ(Cell(p, kRealMinusMean, x, y), b == 31 ? 96 : 224);        // +0.75, -0.25
        ASSERT_EQ(Cell(p, kByteMinusRoundedReal, x, y), b == 31 ? 216 : 0);  // -1, 0
        net += b;
        largest = std::max<int>(largest, b);
      } else {
        for (Place panel : {kByte, kReal, kMean, kRealMinusByte, kRealMinusMean, kByteMinusRoundedReal}) {
          ASSERT_EQ(Cell(p, panel, x, y), 0) << "panel at " << panel.left << "," << panel.top;
        }
      }
    }
  }
  ASSERT_GE(net, 248);
  ASSERT_LE(net, 256);
  EXPECT_EQ(Text(p, 100, 10, 6), "   " + std::to_string(net));
  EXPECT_EQ(Text(p, 180, 10, 6), "    " + std::to_string(largest));
  EXPECT_EQ(Text(p, 100, 20, 6), "254.00");
  EXPECT_EQ(Text(p, 180, 20, 6), " 31.75");
  EXPECT_EQ(Text(p, 100, 30, 6), "......");  // no block average before step 59
  EXPECT_EQ(Line(p, 135), "Entier    ..");
  EXPECT_EQ(Line(p, 145), std::string(12, ' '));
  EXPECT_EQ(Line(p, 165), "255.00......");
}

TEST(DiffcompRun, ReadoutOverADifferencePanelThenBlanksOverTheStatistics) {
  // Real minus byte at cell (11, 10), beside a source; then the pointer over the statistics.
  const auto run = RunHeadless(kDiffcomp,
                               "idle 1\nmove 110 79\nwait 1\ndump @/diff.dump\nmove 120 20\nwait 1\n"
                               "dump @/stats.dump\nkey Escape\n",
                               {"--seed", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture diff = LoadDump(TempFile("diff.dump"));
  const uint8_t b = Cell(diff, kByte, 11, 10);
  ASSERT_TRUE(b == 31 || b == 32) << int(b);
  EXPECT_EQ(Line(diff, 135), "Reel -......");
  EXPECT_EQ(Line(diff, 145), "Entier    ..");
  // Between the byte step and the real step the readout compared the new byte with the real of
  // the step before and printed six characters ("-31.00" or "-32.00"); the last one stays.
  EXPECT_EQ(Line(diff, 165), std::string(b == 31 ? " 0.75" : "-0.25") + "0......");

  const Picture stats = LoadDump(TempFile("stats.dump"));
  for (int row : {135, 145, 165}) EXPECT_EQ(Line(stats, row), std::string(12, ' ')) << "line at " << row;
  // The crosshair at the halved driver column: its upper arm shows between two statistics lines.
  EXPECT_EQ(stats.At(120, 18), 15);
}

TEST(DiffcompRun, SpaceRestartsTheMeanWhichEqualsTheBytesAfterTheNextStep) {
  // Space at step 30; the block average still comes at step 59, so Space did not reset it.
  const auto run = RunHeadless(kDiffcomp,
                               "wait 30\ndump @/before.dump\nkey Space\nwait 1\ndump @/after.dump\n"
                               "wait 27\ndump @/s58.dump\nwait 1\ndump @/s59.dump\nkey Escape\n",
                               {"--seed", "6"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture before = LoadDump(TempFile("before.dump"));
  const Picture after = LoadDump(TempFile("after.dump"));
  EXPECT_FALSE(SameCells(before, kMean, before, kByte)) << "before Space the mean lags the bytes";
  EXPECT_TRUE(SameCells(after, kMean, after, kByte));
  int spread = 0;
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 64; ++y) spread += Cell(after, kByte, x, y) != 0;
  }
  EXPECT_GT(spread, 100);  // the lattices were not reset
  EXPECT_EQ(Text(LoadDump(TempFile("s58.dump")), 100, 30, 6), "......");
  const std::string average = Text(LoadDump(TempFile("s59.dump")), 100, 30, 6);
  EXPECT_EQ(average.find_first_of(".?"), 3u) << average;  // a number with two decimals
}

struct PauseCase {
  const char* key;
  bool pauses;
};

TEST(DiffcompRun, LowerCaseAPausesWithTheReadoutLiveAndUpperCaseDoesNot) {
  for (const PauseCase& c : {PauseCase{"a", true}, PauseCase{"A", false}}) {
    SCOPED_TRACE(c.key);
    const auto run = RunHeadless(kDiffcomp,
                                 std::string("idle 1\nmove 20 12\nwait 3\nkey ") + c.key +
                                     "\nwait 1\ndump @/p1.dump\nmove 120 20\nwait 5\ndump @/p2.dump\n"
                                     "key Escape\nwait 1\ndump @/after.dump\nwait 1\ndump @/never.dump\n",
                                 {"--seed", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture p1 = LoadDump(TempFile("p1.dump"));
    const Picture p2 = LoadDump(TempFile("p2.dump"));
    EXPECT_EQ(SamePanel(p1, p2, kReal), c.pauses);
    EXPECT_EQ(SamePanel(p1, p2, kRealMinusByte), c.pauses);
    if (c.pauses) {
      // The lattices stand still, the readout follows the pointer, drawn on top of the panels.
      EXPECT_EQ(p1.At(20, 12), 15);
      EXPECT_EQ(Line(p1, 165), "255.00......");
      EXPECT_EQ(Line(p2, 165), std::string(12, ' '));
      EXPECT_NE(p2.At(20, 12), 15);
      EXPECT_EQ(p2.At(120, 20), 15);
      // Escape during the pause: one more step, then the end.
      const Picture after = LoadDump(TempFile("after.dump"));
      EXPECT_FALSE(SamePanel(p2, after, kReal));
      EXPECT_FALSE(Exists(TempFile("never.dump")));
    } else {
      // Escape was read at once: the run ended before the next step.
      EXPECT_FALSE(Exists(TempFile("after.dump")));
    }
    std::filesystem::remove(TempFile("after.dump"));
    std::filesystem::remove(TempFile("never.dump"));
  }
}

TEST(DiffcompRun, AKeyOfZeroAndAScanCodeCountsAsTwoKeys) {
  // F1 gives 0, then 59: with Escape behind them the third key test reads Escape.
  const auto run = RunHeadless(kDiffcomp,
                               "wait 1\nkey F1\nkey Escape\nwait 2\ndump @/third.dump\nwait 1\n"
                               "dump @/fourth.dump\n",
                               {"--seed", "8"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Exists(TempFile("third.dump")));
  EXPECT_FALSE(Exists(TempFile("fourth.dump")));
}

TEST(DiffcompRun, MeanOfTheByteLatticeFollowsTheRealLattice) {
  // Mean restarted at step 4000, shown at step 8000: the real-minus-mean panel holds
  // Trunc((r - m) * 128) in two's complement, so it shows the difference to 1/128.
  const auto run =
      RunHeadless(kDiffcomp, "wait 4000\nkey Space\nwait 4000\ndump @/long.dump\nkey Escape\n", {"--seed", "10"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture p = LoadDump(TempFile("long.dump"));
  int largest = 0;
  int total = 0;
  for (int x = 1; x <= 62; ++x) {
    for (int y = 1; y <= 62; ++y) {
      // Trunc of the two within one of each other, so the difference panel cannot have wrapped.
      ASSERT_LE(std::abs(Cell(p, kReal, x, y) - Cell(p, kMean, x, y)), 1) << "cell " << x << "," << y;
      const int shown = Cell(p, kRealMinusMean, x, y);
      const int difference = shown < 128 ? shown : shown - 256;
      largest = std::max(largest, std::abs(difference));
      total += std::abs(difference);
    }
  }
  EXPECT_LT(largest, 64);                 // |r - m| below 0.5 everywhere
  EXPECT_LT(total / 3844.0, 0.15 * 128);  // and below 0.15 on average
}

}  // namespace
