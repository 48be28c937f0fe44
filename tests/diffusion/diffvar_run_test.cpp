// diffvar end to end on the headless machine: the picture after the first step, keys that change
// nothing, the settled real panel, and the missing mouse driver.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "run_support.h"
#include "steady_field.h"

namespace {

using difftest::PanelCell;
using difftest::Text;
using testsupport::LoadDump;
using testsupport::Picture;
using testsupport::RunHeadless;
using testsupport::TempFile;

const std::string kDiffvar = DIFFVAR_BINARY;

bool IsBorder(int x, int y) { return x == 0 || y == 0 || x == 63 || y == 63; }

struct Panel {
  const char* name;
  int left;
  std::set<int> besideSource;  // values allowed at the four neighbours of the source
  int elsewhere;               // every other interior cell
};

TEST(DiffvarRun, FirstStepShowsEachRuleBesideTheRealLattice) {
  const auto run = RunHeadless(kDiffvar, "wait 1\ndump @/first.dump\nkey Escape\n", {"--seed", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = LoadDump(TempFile("first.dump"));
  difftest::ExpectHuePalette(picture);

  const Panel panels[] = {
      {"real", 0, {31}, 0},  // Trunc(31.75)
      {"RoundDown", 64, {31}, 0},
      {"RoundHalfUp", 128, {32}, 0},
      {"MeanPlusOne", 192, {64}, 1},  // 255 div 4, plus 1
      {"RandomRound", 256, {31, 32}, 0},
  };
  for (const Panel& panel : panels) {
    SCOPED_TRACE(panel.name);
    for (int x = 0; x < 64; ++x) {
      for (int y = 0; y < 64; ++y) {
        const uint8_t shown = PanelCell(picture, panel.left, 0, x, y);
        const int distance = std::abs(x - 30) + std::abs(y - 30);
        if (distance == 0) {
          ASSERT_EQ(shown, 255) << "source";
        } else if (distance == 1) {
          ASSERT_TRUE(panel.besideSource.count(shown)) << "cell " << x << "," << y << " shows " << int(shown);
        } else {
          ASSERT_EQ(shown, IsBorder(x, y) ? 0 : panel.elsewhere) << "cell " << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(Text(picture, 40, 180, 6), "     1");
  // Nothing else is drawn.
  for (int y = 64; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool counter = x >= 40 && x < 88 && y >= 180 && y < 188;
      if (!counter) {
        ASSERT_EQ(picture.At(x, y), 0) << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(DiffvarRun, KeysOtherThanEscapeChangeNothing) {
  // The same seed with and without Space, "a" and F1 (0 and a scan code) gives the same fifth step.
  const auto quiet = RunHeadless(kDiffvar, "wait 5\ndump @/quiet.dump\nkey Escape\n", {"--seed", "9"});
  const auto keyed = RunHeadless(kDiffvar,
                                 "wait 1\nkey Space\nwait 1\nkey a\nwait 1\nkey F1\nwait 2\n"
                                 "dump @/keyed.dump\nkey Escape\n",
                                 {"--seed", "9"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  ASSERT_EQ(keyed.status, 0) << keyed.err;
  const Picture a = LoadDump(TempFile("quiet.dump"));
  const Picture b = LoadDump(TempFile("keyed.dump"));
  EXPECT_EQ(Text(b, 40, 180, 6), "     5");
  EXPECT_TRUE(a.pixels == b.pixels);
}

TEST(DiffvarRun, RealPanelSettlesOnTheSteadyLaplaceField) {
  const std::vector<double> field = difftest::SteadyField(30, 30, 127.0);
  const int source = 30 + 64 * 30;
  const auto run = RunHeadless(kDiffvar, "wait 10000\ndump @/settled.dump\nkey Escape\n", {"--seed", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = LoadDump(TempFile("settled.dump"));
  EXPECT_EQ(Text(picture, 40, 180, 6), " 10000");
  int compared = 0;
  for (int x = 1; x <= 62; ++x) {
    for (int y = 1; y <= 62; ++y) {
      const int i = x + 64 * y;
      if (i == source) continue;
      const double value = field[static_cast<size_t>(i)];
      const double fraction = value - std::floor(value);
      if (fraction < 0.01 || fraction > 0.99) continue;  // too close to an integer to tell
      ++compared;
      ASSERT_EQ(PanelCell(picture, 0, 0, x, y), static_cast<int>(value)) << "cell " << x << "," << y;
    }
  }
  EXPECT_GT(compared, 3500);
}

TEST(DiffusionRun, WithoutAMouseDriverBothProgramsEndBeforeDrawing) {
  for (const std::string& binary : {kDiffvar, std::string(DIFFCOMP_BINARY)}) {
    SCOPED_TRACE(binary);
    const std::string dump = TempFile("nomouse.dump");
    std::filesystem::remove(dump);
    const auto run = RunHeadless(binary, "idle 1\ndump @/nomouse.dump\n", {"--no-mouse"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "souris non installée\n");
    // The program never came to a step: no poll let the script dump a picture.
    EXPECT_FALSE(difftest::Exists(dump));
  }
}

}  // namespace
