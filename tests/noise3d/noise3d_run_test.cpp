// Whole runs of noise3d on the headless machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "headless_run.h"

namespace {

using testsupport::LoadDump;
using testsupport::Picture;
using testsupport::RunHeadless;
using testsupport::TempFile;

const std::vector<std::string> kSeed = {"--seed", "17"};

// The value a panel pixel stands for, while values stay within -128 .. 127.
int PanelValue(const Picture& picture, int left, int x, int y) {
  const int colour = picture.At(left + y, x);
  return colour < 128 ? colour : colour - 256;
}

bool PanelsEqual(const Picture& picture) {
  for (int x = 1; x <= 62; ++x)
    for (int y = 1; y <= 62; ++y)
      if (picture.At(y, x) != picture.At(100 + y, x)) return false;
  return true;
}

// A continuous run of `steps` steps with a dump after each, ended by Escape.
std::vector<Picture> ReferenceSteps(const std::string& tag, int steps) {
  std::string script;
  for (int i = 1; i <= steps; ++i) script += "wait 1\ndump @/" + tag + std::to_string(i) + ".dump\n";
  script += "key Escape\n";
  const auto result = RunHeadless(NOISE3D_BINARY, script, kSeed);
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<Picture> pictures;
  for (int i = 1; i <= steps; ++i) pictures.push_back(LoadDump(TempFile(tag + std::to_string(i) + ".dump")));
  return pictures;
}

bool Same(const Picture& a, const Picture& b) { return a.pixels == b.pixels && a.registers == b.registers; }

TEST(Noise3dRun, PanelsAgreeAfterTheFirstStepAndDifferAfterTheSecond) {
  const auto steps = ReferenceSteps("ref", 2);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_TRUE(PanelsEqual(steps[0])) << "the average of one field is that field";
  EXPECT_FALSE(PanelsEqual(steps[1]));
}

TEST(Noise3dRun, FieldPanelShowsTheSmoothedField) {
  // After one step each cell is the mean of eight neighbours of fresh noise in [-64, 64). Next to
  // the edge only five of them (three in a corner) are non-zero, which bounds the value; raw
  // noise would break the bound in almost every one of these 240 cells.
  const Picture picture = ReferenceSteps("smooth", 1)[0];
  for (int i = 1; i <= 62; ++i) {
    const bool corner = i == 1 || i == 62;
    const int bound = corner ? 24 : 40;
    for (const auto& [x, y] : {std::pair{1, i}, std::pair{62, i}, std::pair{i, 1}, std::pair{i, 62}}) {
      EXPECT_LE(std::abs(PanelValue(picture, 100, x, y)), bound) << x << "," << y;
    }
  }
}

TEST(Noise3dRun, LoadsTheHuePaletteWithBlackAndLeavesTheRestBlack) {
  const Picture picture = ReferenceSteps("palette", 1)[0];
  EXPECT_EQ(picture.Register(0), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(picture.Register(1), (std::array<uint8_t, 3>{63, 6, 0}));
  EXPECT_EQ(picture.Register(96), (std::array<uint8_t, 3>{0, 45, 47}));
  EXPECT_EQ(picture.Register(160), (std::array<uint8_t, 3>{0, 30, 32}));
  EXPECT_EQ(picture.Register(255), (std::array<uint8_t, 3>{32, 0, 0}));

  const auto inPanel = [](int left, int sx, int sy) {
    return sx >= left + 1 && sx <= left + 62 && sy >= 1 && sy <= 62;
  };
  bool viewShowsSomething = false;
  for (int sy = 0; sy < 200; ++sy) {
    for (int sx = 0; sx < 320; ++sx) {
      const bool inView = sx >= 200 && sx <= 300 && sy <= 150;
      if (inView) {
        viewShowsSomething = viewShowsSomething || picture.At(sx, sy) != 0;
      } else if (!inPanel(0, sx, sy) && !inPanel(100, sx, sy)) {
        ASSERT_EQ(picture.At(sx, sy), 0) << sx << "," << sy;
      }
    }
  }
  EXPECT_TRUE(viewShowsSomething);
  // The nearest depth row is the edge column of the lattice: a black band in front.
  for (int sx = 231; sx <= 294; ++sx)
    for (int sy = 87; sy <= 150; ++sy) ASSERT_EQ(picture.At(sx, sy), 0) << sx << "," << sy;
}

TEST(Noise3dRun, SpaceStepsOncePerKeyAndEscapeWhilePausedEndsAfterOneMoreStep) {
  const auto ref = ReferenceSteps("cont", 4);
  ASSERT_EQ(ref.size(), 4u);
  for (size_t i = 1; i < 4; ++i) ASSERT_FALSE(Same(ref[i - 1], ref[i])) << "steps " << i << " and " << i + 1;

  // Each "wait 1" below lands in the next key test: either a step's or one of the pause's.
  const std::string script =
      "wait 1\nkey Space\n"                   // step 1: pause
      "wait 1\ndump @/p1.dump\nkey Space\n"   // pausing after step 1
      "wait 1\ndump @/s2.dump\n"              // step 2, Space read: pause again
      "wait 1\ndump @/p2.dump\nkey Space\n"   // pausing after step 2
      "wait 1\ndump @/s3.dump\n"              // step 3, pause again
      "wait 1\ndump @/p3.dump\nkey Escape\n"  // pausing after step 3
      "wait 1\ndump @/s4.dump\n";             // step 4, Escape read: the end
  const auto result = RunHeadless(NOISE3D_BINARY, script, kSeed);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(Same(LoadDump(TempFile("p1.dump")), ref[0]));
  EXPECT_TRUE(Same(LoadDump(TempFile("s2.dump")), ref[1]));
  EXPECT_TRUE(Same(LoadDump(TempFile("p2.dump")), ref[1]));
  EXPECT_TRUE(Same(LoadDump(TempFile("s3.dump")), ref[2]));
  EXPECT_TRUE(Same(LoadDump(TempFile("p3.dump")), ref[2]));
  EXPECT_TRUE(Same(LoadDump(TempFile("s4.dump")), ref[3]));
}

TEST(Noise3dRun, OtherKeysAreIgnoredOrResumeTheRun) {
  const auto ref = ReferenceSteps("other", 4);
  ASSERT_EQ(ref.size(), 4u);
  const std::string script =
      "wait 1\nkey x\n"                        // step 1: x read and ignored
      "wait 1\ndump @/o2.dump\nkey Space\n"    // step 2: pause
      "wait 1\nkey a\n"                        // pausing: a ends it
      "wait 1\ndump @/o3.dump\n"               // step 3, a read: running on
      "wait 1\ndump @/o4.dump\nkey Escape\n";  // step 4
  const auto result = RunHeadless(NOISE3D_BINARY, script, kSeed);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(Same(LoadDump(TempFile("o2.dump")), ref[1]));
  EXPECT_TRUE(Same(LoadDump(TempFile("o3.dump")), ref[2]));
  EXPECT_TRUE(Same(LoadDump(TempFile("o4.dump")), ref[3]));
}

TEST(Noise3dRun, RunsWithoutAMouseDriver) {
  const auto result = RunHeadless(NOISE3D_BINARY, "wait 2\nkey Escape\n", {"--no-mouse"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
