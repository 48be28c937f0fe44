// diffvar's --figures end to end: the first row against the dump of the same step, one row per
// step with the dumps unchanged, and the rounding rules' drift over a long run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "figures_csv.h"
#include "run_support.h"

namespace {

using difftest::PanelCell;
using testsupport::FiguresTable;
using testsupport::LoadDump;
using testsupport::RunHeadless;
using testsupport::RunWithAndWithoutFigures;
using testsupport::TempFile;

const std::string kDiffvar = DIFFVAR_BINARY;

bool IsSource(int x, int y) { return x == 30 && y == 30; }

// After one step from the lone source at (30, 30), the real lattice holds 127 / 4 at the four
// neighbours of the source and 0 elsewhere.
double FirstStepReal(int x, int y) { return std::abs(x - 30) + std::abs(y - 30) == 1 ? 31.75 : 0.0; }

TEST(DiffvarFigures, FirstRowIsComputedFromTheLatticesOfThatStep) {
  const FiguresTable table =
      RunWithAndWithoutFigures(kDiffvar, "wait 1\ndump @/first.dump\nkey Escape\n", {"first.dump"});
  ASSERT_EQ(table.rows.size(), 1u);
  const auto picture = LoadDump(TempFile("first.dump"));
  const struct {
    const char* name;
    int panelLeft;
  } rules[] = {{"random_round", 256}, {"round_down", 64}, {"round_half_up", 128}, {"mean_plus_one", 192}};
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.name);
    double sum = 0.0, squares = 0.0, realSum = 0.0, cells = 0.0;
    for (int x = 1; x <= 62; ++x) {
      for (int y = 1; y <= 62; ++y) {
        if (IsSource(x, y)) continue;
        const double error = PanelCell(picture, rule.panelLeft, 0, x, y) - FirstStepReal(x, y);
        sum += error;
        squares += error * error;
        realSum += FirstStepReal(x, y);
        cells += 1.0;
      }
    }
    EXPECT_NEAR(table.At(0, std::string(rule.name) + "_mean_error"), sum / cells, 1e-9);
    EXPECT_NEAR(table.At(0, std::string(rule.name) + "_rms_error"), std::sqrt(squares / cells), 1e-9);
    EXPECT_NEAR(table.At(0, "real_mean"), realSum / cells, 1e-9);
  }
  EXPECT_EQ(table.At(0, "step"), 1.0);
}

TEST(DiffvarFigures, OneRowPerStepAndTheSameDumps) {
  const FiguresTable table = RunWithAndWithoutFigures(
      kDiffvar, "wait 40\ndump @/a.dump\nkey x\nwait 30\ndump @/b.dump\nkey Escape\n", {"a.dump", "b.dump"});
  ASSERT_EQ(table.header.size(), 10u);
  EXPECT_EQ(table.header[0], "step [steps]");
  for (const std::string& name : table.header) {
    EXPECT_NE(name.find(" ["), std::string::npos) << name << " names no unit";
  }
  EXPECT_TRUE(table.endsWithLineBreak);
  ASSERT_EQ(table.rows.size(), 70u);
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    ASSERT_EQ(table.rows[k][0], static_cast<double>(k + 1));
  }
}

TEST(DiffvarFigures, RandomRoundingStaysTrueOnAverageWhileRoundingDownDecays) {
  const FiguresTable table = testsupport::RunForFigures(kDiffvar, "wait 20000\nkey Escape\n", {"--seed", "3"});
  ASSERT_EQ(table.rows.size(), 20000u);
  for (const double error : table.Values("random_round_mean_error")) {
    ASSERT_LT(std::abs(error), 0.5);  // the real lattice's mean is near 12
  }
  const double realMean = table.rows.back()[table.Column("real_mean")];
  EXPECT_GT(realMean, 5.0);
  // Rounding down loses a good part of what the real lattice holds; adding one runs away.
  EXPECT_LT(table.rows.back()[table.Column("round_down_mean_error")], -0.5 * realMean);
  EXPECT_GT(table.rows.back()[table.Column("mean_plus_one_mean_error")], 5.0 * realMean);
}

TEST(DiffvarFigures, ARunStoppedFromOutsideKeepsEveryRowWhole) {
  // The script runs out while the program still steps: the platform stops it (status 3) at the
  // key test after step 25, whose row is written first.
  const std::string csv = TempFile("stopped.csv");
  const auto run = RunHeadless(kDiffvar, "wait 25\n", {"--figures", csv});
  EXPECT_EQ(run.status, 3) << run.err;
  const FiguresTable table = testsupport::ReadFigures(csv);
  EXPECT_TRUE(table.endsWithLineBreak);
  ASSERT_EQ(table.rows.size(), 26u);
  EXPECT_EQ(table.rows.back()[0], 26.0);
}

TEST(DiffvarFigures, AFileThatCannotBeWrittenStopsTheStartOrFailsTheRun) {
  const auto missing = RunHeadless(kDiffvar, "wait 1\nkey Escape\n", {"--figures", TempFile("no/such/folder.csv")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("figures"), std::string::npos) << missing.err;
  // A full disk: the run goes on, says so, and does not end with success.
  const auto full = RunHeadless(kDiffvar, "wait 5\nkey Escape\n", {"--figures", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos) << full.err;
  EXPECT_TRUE(full.err.starts_with("diffvar: ")) << "a message names the program first: " << full.err;
}

}  // namespace
