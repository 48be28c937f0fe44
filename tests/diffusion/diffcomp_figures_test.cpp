// diffcomp's --figures end to end: the first row against the dump of the same step (panels and the
// statistics printed on it), one row per step with the dumps unchanged, and the running mean
// ending nearer the real lattice than the byte lattice does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "figures_csv.h"
#include "run_support.h"

namespace {

using difftest::PanelCell;
using testsupport::FiguresTable;
using testsupport::LoadDump;
using testsupport::RunWithAndWithoutFigures;
using testsupport::TempFile;

const std::string kDiffcomp = DIFFCOMP_BINARY;

std::string Width6(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%6d", value);
  return text;
}

struct Held {
  int x, y, value;
};
constexpr Held kHeld[] = {{10, 10, 255}, {20, 40, 255}, {30, 20, 128}};

const Held* HeldAt(int x, int y) {
  for (const Held& h : kHeld) {
    if (h.x == x && h.y == y) return &h;
  }
  return nullptr;
}

// One real step from the held cells alone: a free cell gets a quarter of what its held
// neighbours feed (127 from 255, 0 from 128).
double FirstStepReal(int x, int y) {
  if (const Held* h = HeldAt(x, y)) return h->value;
  double sum = 0.0;
  for (const auto& [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
    if (const Held* h = HeldAt(x + dx, y + dy)) sum += h->value - 128;
  }
  return sum / 4.0;
}

TEST(DiffcompFigures, FirstRowIsComputedFromTheLatticesOfThatStep) {
  // The pointer rests off the panels, so no crosshair covers a cell.
  const FiguresTable table =
      RunWithAndWithoutFigures(kDiffcomp, "move 300 190\nwait 1\ndump @/first.dump\nkey Escape\n", {"first.dump"});
  ASSERT_EQ(table.rows.size(), 1u);
  const auto picture = LoadDump(TempFile("first.dump"));

  double toByte = 0.0, largest = 0.0, toMean = 0.0, cells = 0.0;
  int net = 0, largestByteChange = 0;
  double totalReal = 0.0, largestReal = 0.0;
  for (int x = 1; x <= 62; ++x) {
    for (int y = 1; y <= 62; ++y) {
      const int b = PanelCell(picture, 10, 2, x, y);
      const int m = PanelCell(picture, 10, 134, x, y);  // the first mean is the byte lattice: whole numbers
      const double r = FirstStepReal(x, y);
      ASSERT_EQ(PanelCell(picture, 10, 68, x, y), static_cast<uint8_t>(static_cast<int>(r)));
      if (HeldAt(x, y) == nullptr) {
        net += b;
        largestByteChange = std::max(largestByteChange, b);
        totalReal += r;
        largestReal = std::max(largestReal, r);
        toByte += std::abs(r - b);
        largest = std::max(largest, std::abs(r - b));
        toMean += std::abs(r - m);
        cells += 1.0;
      }
    }
  }
  EXPECT_NEAR(table.At(0, "mean_abs_real_minus_byte"), toByte / cells, 1e-9);
  EXPECT_NEAR(table.At(0, "largest_abs_real_minus_byte"), largest, 1e-9);
  EXPECT_NEAR(table.At(0, "mean_abs_real_minus_mean"), toMean / cells, 1e-9);
  EXPECT_EQ(table.At(0, "net_byte_change"), net);
  EXPECT_EQ(table.At(0, "max_byte_change"), largestByteChange);
  EXPECT_EQ(table.At(0, "total_real_change"), totalReal);
  EXPECT_EQ(table.At(0, "max_real_change"), largestReal);
  EXPECT_EQ(table.At(0, "mean_count"), 1.0);
  // The same four numbers as the screen prints them.
  EXPECT_EQ(difftest::Text(picture, 100, 10, 6), Width6(net));
  EXPECT_EQ(difftest::Text(picture, 180, 10, 6), Width6(largestByteChange));
  EXPECT_EQ(difftest::Text(picture, 100, 20, 6), "254.00");
  EXPECT_EQ(difftest::Text(picture, 180, 20, 6), " 31.75");
}

TEST(DiffcompFigures, OneRowPerStepAndTheSameDumpsThroughAPause) {
  // "a" pauses: the key tests of the pause are no steps and write no rows.
  const FiguresTable table = RunWithAndWithoutFigures(
      kDiffcomp,
      "move 40 80\nwait 30\nkey a\nwait 20\ndump @/a.dump\nkey x\nwait 10\nkey Space\nwait 10\ndump @/b.dump\n"
      "key Escape\n",
      {"a.dump", "b.dump"});
  EXPECT_EQ(table.header[0], "step [steps]");
  EXPECT_TRUE(table.endsWithLineBreak);
  // 30 steps, the pause, then 10 (the first reads "x", the last Space) and 10 more.
  ASSERT_EQ(table.rows.size(), 50u);
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    ASSERT_EQ(table.rows[k][0], static_cast<double>(k + 1));
  }
  // Space restarted the mean after step 40.
  EXPECT_EQ(table.rows[39][table.Column("mean_count")], 40.0);
  EXPECT_EQ(table.rows.back()[table.Column("mean_count")], 10.0);
}

TEST(DiffcompFigures, TheRunningMeanEndsNearerTheRealLatticeThanTheBytes) {
  const FiguresTable table = testsupport::RunForFigures(kDiffcomp, "wait 20000\nkey Escape\n", {"--seed", "5"});
  ASSERT_EQ(table.rows.size(), 20000u);
  const double toMean = table.rows.back()[table.Column("mean_abs_real_minus_mean")];
  const double toByte = table.rows.back()[table.Column("mean_abs_real_minus_byte")];
  // The mean still remembers the first steps, when the lattices were far from settled.
  EXPECT_LT(toMean, 0.8 * toByte);
}

}  // namespace
