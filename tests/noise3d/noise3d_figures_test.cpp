// noise3d with --figures end to end: one row per step (none during a pause), the dumps unchanged,
// and the running average calming down as it takes in more fields.
#include <gtest/gtest.h>

#include <string>

#include "figures_csv.h"

namespace {

using testsupport::FiguresTable;
using testsupport::RunWithAndWithoutFigures;

const std::string kNoise3d = NOISE3D_BINARY;

TEST(Noise3dFigures, OneRowPerStepThroughAPauseAndTheSameDumps) {
  // Space after 12 steps pauses; "x" ends the pause and is read after one more step.
  const FiguresTable table = RunWithAndWithoutFigures(
      kNoise3d, "wait 12\nkey Space\nwait 8\ndump @/pause.dump\nkey x\nwait 5\ndump @/end.dump\nkey Escape\n",
      {"pause.dump", "end.dump"});
  ASSERT_EQ(table.header.size(), 4u);
  EXPECT_EQ(table.header[0], "step [steps]");
  EXPECT_TRUE(table.endsWithLineBreak);
  ASSERT_EQ(table.rows.size(), 17u);
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    ASSERT_EQ(table.At(k, "step"), static_cast<double>(k + 1));
    ASSERT_EQ(table.At(k, "count"), static_cast<double>(k + 1));
  }
  // The first average is the first field.
  EXPECT_EQ(table.At(0, "average_rms"), table.At(0, "field_rms"));
  EXPECT_GT(table.At(0, "field_rms"), 5.0);
}

TEST(Noise3dFigures, TheAverageCalmsDownAsTheCountGrows) {
  const FiguresTable table = testsupport::RunForFigures(kNoise3d, "wait 20000\nkey Escape\n", {"--seed", "11"});
  ASSERT_EQ(table.rows.size(), 20000u);
  const std::vector<double> field = table.Values("field_rms");
  const std::vector<double> average = table.Values("average_rms");
  const auto meanOf = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t k = from; k < to; ++k) sum += v[k];
    return sum / static_cast<double>(to - from);
  };
  // The smoothing forgets slowly (its largest mode keeps most of itself at every step), so the
  // average shrinks slowly and not evenly; over thousands of fields it falls well below its size
  // after a hundred, while the field keeps its own.
  const double early = meanOf(average, 90, 110);
  const double late = meanOf(average, 19000, 20000);
  EXPECT_LT(late, 0.5 * early);
  EXPECT_LT(late, 0.25 * meanOf(field, 19000, 20000));
  EXPECT_GT(meanOf(field, 19000, 20000), 0.5 * meanOf(field, 90, 110));
}

}  // namespace
