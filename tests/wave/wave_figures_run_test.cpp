// wave100 and wave320 with --figures end to end: one row per step (none during a pause), the dumps
// unchanged, and the energy after the sources are silenced under strong and weak damping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_csv.h"

namespace {

using testsupport::FiguresTable;
using testsupport::RunWithAndWithoutFigures;

class WaveFiguresRun : public ::testing::TestWithParam<const char*> {};

TEST_P(WaveFiguresRun, OneRowPerStepThroughAPauseAndTheSameDumps) {
  // 20 steps, Space pauses (its key tests are no steps), "c" ends the pause and is read after one
  // more step, then 9 more steps under the next method.
  const FiguresTable table = RunWithAndWithoutFigures(
      GetParam(), "wait 20\nkey Space\nwait 15\ndump @/pause.dump\nkey c\nwait 10\ndump @/end.dump\nkey Escape\n",
      {"pause.dump", "end.dump"});
  ASSERT_EQ(table.header.size(), 10u);
  EXPECT_EQ(table.header[0], "step [steps]");
  EXPECT_TRUE(table.endsWithLineBreak);
  ASSERT_EQ(table.rows.size(), 30u);
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    ASSERT_EQ(table.At(k, "step"), static_cast<double>(k + 1));
    ASSERT_EQ(table.At(k, "method"), k < 21 ? 0.0 : 1.0) << k;
    ASSERT_EQ(table.At(k, "damping_divisor"), 32.0);
    ASSERT_EQ(table.At(k, "amplitude"), 127.0);
    ASSERT_EQ(table.At(k, "energy"), table.At(k, "kinetic") + table.At(k, "potential"));
  }
  EXPECT_GT(table.rows.back()[table.Column("energy")], 0.0);
}

// The panel's values the window's help and the page's "Values" line show, each column following
// its keys: pulsation, disc size and shield after the columns the plots read by place.
TEST_P(WaveFiguresRun, TheParametersColumnsFollowTheirKeys) {
  const FiguresTable table =
      testsupport::RunForFigures(GetParam(),
                                 "wait 3\nkey P\nkey P\nkey r\nkey b\nwait 3\nkey p\nkey R\nkey R\n"
                                 "key B\nkey B\nwait 3\nkey Escape\n");
  const std::vector<std::string> expected = {"step [steps]",           "method [index]",
                                             "damping_divisor [1]",    "amplitude [cell value]",
                                             "kinetic [cell value^2]", "potential [cell value^2]",
                                             "energy [cell value^2]",  "pulsation [radians/step]",
                                             "disc_size [cells]",      "shield [0 = none; 1 = wall; 2 = ring]"};
  EXPECT_EQ(table.header, expected);
  ASSERT_GE(table.rows.size(), 12u);
  const struct {
    std::size_t row;
    double pulsation, discSize, shield;
  } cases[] = {{0, 0.5, 10, 0}, {6, 0.52, 11, 1}, {11, 0.51, 9, 2}};  // one key read a step
  for (const auto& c : cases) {
    EXPECT_NEAR(table.At(c.row, "pulsation"), c.pulsation, 1e-9) << c.row;
    EXPECT_EQ(table.At(c.row, "disc_size"), c.discSize) << c.row;
    EXPECT_EQ(table.At(c.row, "shield"), c.shield) << c.row;
  }
}

// 100 steps with the sources on, "M" 127 times to amplitude 0, the damping keys, 300 more steps.
std::string SilenceScript(const std::string& dampingKeys) {
  std::string script = "wait 100\n";
  for (int k = 0; k < 127; ++k) script += "key M\nwait 1\n";
  for (const char key : dampingKeys) script += std::string("key ") + key + "\nwait 1\n";
  return script + "wait 300\nkey Escape\n";
}

// Energy at the first row with amplitude 0, and 10 and 300 steps after the damping was set.
struct Decay {
  double silenced, after10, after300;
};
Decay RunSilenced(const std::string& binary, const std::string& dampingKeys, double divisor) {
  const FiguresTable table = testsupport::RunForFigures(binary, SilenceScript(dampingKeys));
  std::size_t silenced = 0;
  while (silenced < table.rows.size() && table.At(silenced, "amplitude") != 0.0) ++silenced;
  std::size_t damped = silenced;
  while (damped < table.rows.size() && table.At(damped, "damping_divisor") != divisor) ++damped;
  EXPECT_LT(damped + 300, table.rows.size());
  if (damped + 300 >= table.rows.size()) return {};
  return {table.At(silenced, "energy"), table.At(damped + 10, "energy"), table.At(damped + 300, "energy")};
}

TEST_P(WaveFiguresRun, SilencedSourcesLoseTheirEnergyFasterUnderStrongDamping) {
  const Decay strong = RunSilenced(GetParam(), "AAAA", 2.0);  // 32 to 2
  const Decay weak = RunSilenced(GetParam(), "a", 64.0);      // 32 to 64
  ASSERT_GT(strong.silenced, 0.0);
  // Divisor 2 takes half of every new value: within ten steps the energy is down to a floor
  // that the random rounding keeps up.
  EXPECT_LT(strong.after10, 0.1 * strong.silenced);
  EXPECT_LT(strong.after300, 0.1 * strong.silenced);
  // Divisor 64 barely damps waves of a few units: far more is left.
  EXPECT_GT(weak.after10, 0.5 * weak.silenced);
  EXPECT_GT(weak.after300 / weak.silenced, 10.0 * strong.after300 / strong.silenced);
}

INSTANTIATE_TEST_SUITE_P(Tanks, WaveFiguresRun, ::testing::Values(WAVE100_BINARY, WAVE320_BINARY),
                         [](const auto& tank) { return std::string(tank.index == 0 ? "wave100" : "wave320"); });

}  // namespace
