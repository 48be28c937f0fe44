// laplace's --figures end to end: a row for every relaxation step of the title run and of a run
// from the bar, none for the bar, the dumps unchanged; the relaxation settling over a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "figures_csv.h"
#include "laplace_figures.h"
#include "lattice.h"
#include "runtime.h"

namespace {

using testsupport::FiguresTable;
using testsupport::RunWithAndWithoutFigures;

const std::string kLaplace = LAPLACE_BINARY;

// A click on the bar at column x: press and release with the pointer at rest.
std::string Click(int x) {
  return "move " + std::to_string(x) + " 195\nidle 3\npress left\nidle 3\nrelease left\nidle 3\n";
}
const std::string kEnd = Click(160);  // "fin"

// The figures of a step computed cell by cell, against ComputeFigures on each vector unit, for
// frames whose rows end inside and on the vectors of every unit, are narrower than a vector, or
// have no interior.
TEST(LaplaceFigures, FiguresOfAStepMatchACellByCellCount) {
  static uint8_t before[laplace::kLatticeBytes];
  static uint8_t now[laplace::kLatticeBytes];
  uint32_t seed = 12345;
  const auto draw = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (int i = 0; i < laplace::kLatticeBytes; ++i) {
    before[i] = static_cast<uint8_t>(draw() % 128);
    // Most cells move by a little, some a lot; one in eight is held (unchanged, as in a step).
    if (draw() % 8 == 0) {
      before[i] = now[i] = static_cast<uint8_t>(128 + draw() % 128);
    } else {
      now[i] = draw() % 16 == 0
                   ? static_cast<uint8_t>(draw() % 128)
                   : static_cast<uint8_t>(std::clamp(before[i] + static_cast<int>(draw() % 5) - 2, 0, 127));
    }
  }
  laplace::current = now;
  laplace::next = before;
  const laplace::Frame frames[] = {{0, 0, 319, 199}, {60, 60, 260, 140}, {5, 7, 38, 40},   {5, 7, 37, 9},
                                   {3, 3, 35, 150},  {10, 10, 11, 50},   {50, 50, 40, 60}, {-5, -5, 400, 300},
                                   {0, 0, 65, 10},   {0, 0, 66, 10},     {0, 0, 17, 10},   {7, 0, 120, 4}};
  for (const laplace::Frame& f : frames) {
    SCOPED_TRACE(testing::Message() << f.left << "," << f.top << "," << f.right << "," << f.bottom);
    int largest = 0;
    int64_t change = 0, value = 0, cells = 0;
    for (int y = std::max(f.top + 1, 1); y <= std::min(f.bottom - 1, 198); ++y) {
      for (int x = std::max(f.left + 1, 1); x <= std::min(f.right - 1, 318); ++x) {
        const int i = laplace::CellIndex(x, y);
        if (now[i] >= 128) continue;
        largest = std::max(largest, std::abs(now[i] - before[i]));
        change += std::abs(now[i] - before[i]);
        value += now[i];
        ++cells;
      }
    }
    laplace::frame = f;
    for (const rt::VectorUnit unit : rt::kVectorUnits) {
      if (!rt::VectorUnitRuns(unit)) continue;
      laplace::SetRelaxUnit(unit);
      const char* name = rt::VectorUnitName(unit);
      const laplace::Figures figures = laplace::ComputeFigures();
      EXPECT_EQ(figures.freeCells, cells) << name;
      EXPECT_EQ(figures.largestChange, largest) << name;
      EXPECT_EQ(figures.meanChange, cells > 0 ? double(change) / double(cells) : 0.0) << name;
      EXPECT_EQ(figures.meanValue, cells > 0 ? double(value) / double(cells) : 0.0) << name;
    }
  }
  laplace::SetRelaxUnit(rt::WidestVectorUnit());
  laplace::current = nullptr;
  laplace::next = nullptr;
}

TEST(LaplaceFigures, RowsForTheTitleRunAndARunButNoneForTheBar) {
  // 30 title steps, the bar, the drawing tool (whose key tests are no steps), then 20 steps of "lance".
  const std::string script = "wait 30\ndump @/title.dump\nkey Space\nidle 10\n" + Click(70) +
                             "move 100 100\nidle 3\npress right\nidle 3\nrelease right\nidle 3\n" + Click(130) +
                             "wait 20\ndump @/run.dump\nkey Space\nidle 10\n" + kEnd;
  const FiguresTable table = RunWithAndWithoutFigures(kLaplace, script, {"title.dump", "run.dump"});
  EXPECT_EQ(table.header[0], "step [steps]");
  EXPECT_TRUE(table.endsWithLineBreak);
  // The run starts as soon as the bar sees the button up, a step or two before the wait begins.
  ASSERT_GE(table.rows.size(), 50u);
  ASSERT_LE(table.rows.size(), 53u);
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    SCOPED_TRACE(k);
    const bool title = k < 30;
    EXPECT_EQ(table.At(k, "step"), static_cast<double>(k + 1));
    EXPECT_EQ(table.At(k, "run"), title ? 0.0 : 1.0);
    // The step label as the screen shows it after that step: 0 after the first step of a run.
    EXPECT_EQ(table.At(k, "label"), static_cast<double>(title ? k : k - 30));
    // The title frame (60, 60)-(260, 140) has 199 x 79 interior cells, some of them the letters.
    EXPECT_LT(table.At(k, "free_cells"), 199.0 * 79.0);
    EXPECT_GT(table.At(k, "free_cells"), 199.0 * 79.0 - 1000.0);
  }
  // The letters' first step: free cells beside three held ones jump to about 3 x 127 / 4.
  EXPECT_GE(table.At(0, "largest_change"), 90.0);
  EXPECT_NEAR(table.At(0, "mean_change"), table.At(0, "mean_value"), 1e-9);  // everything started at 0
}

TEST(LaplaceFigures, TheRelaxationSettlesOverALongRun) {
  const FiguresTable table = testsupport::RunForFigures(kLaplace, "wait 20000\nkey Space\nidle 10\n" + kEnd);
  ASSERT_EQ(table.rows.size(), 20000u);
  const std::vector<double> largest = table.Values("largest_change");
  const std::vector<double> value = table.Values("mean_value");
  // The random rounding keeps every cell flickering by a unit or two, so the largest change falls
  // from the first step's jump to a floor of a few units, not to 0.
  const double lastLargest = *std::max_element(largest.end() - 1000, largest.end());
  EXPECT_LE(lastLargest * 10.0, largest.front());
  // The field itself settles: its mean value moves by less than 0.5 % over the last 5000 steps,
  // after growing many times over from the first step.
  EXPECT_GT(value.back(), 20.0 * value.front());
  EXPECT_LT(std::abs(value.back() - value[value.size() - 5000]), 0.005 * value.back());
}

}  // namespace
