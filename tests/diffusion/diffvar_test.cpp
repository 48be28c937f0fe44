// diffvar in-process: the step counter and its wrap, and the real lattice against the steady
// solution of the discrete Laplace problem with the held source.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diffvar.h"
#include "mousepoll.h"
#include "pc.h"
#include "picture_text.h"
#include "program_testing.h"
#include "steady_field.h"
#include "vgascreen.h"

namespace {

using namespace diffvar;

// Runs the program's start-up in-process for each case, then either makes whole steps and reads
// the counter back from picture memory, or steps the real lattice alone and compares it with an
// independently solved field.
class DiffvarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartProgramForTest(StartMousePoll);
    StartDiffvar();
    OpenScreen();
    // The blocks come zeroed, so the held cell can only be placed after this.
    AllocateLattices(lattices);
    PlaceHeldCell();
  }
  void TearDown() override {
    CloseScreen();
    ReleaseLattices(lattices);
  }
  static std::string Counter() { return difftest::ReadText(pc::pictureMemory, 40, 180, 6); }
};

TEST_F(DiffvarTest, CounterCountsStepsAndWrapsFrom32767ToMinus32768) {
  RunStep();
  EXPECT_EQ(Counter(), "     1");
  // One below the 16-bit maximum: the next step shows 32767 and the one after wraps.
  stepCount = 32766;
  RunStep();
  EXPECT_EQ(Counter(), " 32767");
  RunStep();
  EXPECT_EQ(stepCount, -32768);
  EXPECT_EQ(Counter(), "-32768");
  RunStep();
  EXPECT_EQ(Counter(), "-32767");
}

TEST_F(DiffvarTest, RealLatticeSettlesOnTheSteadyLaplaceField) {
  // The source holds 255 but feeds its neighbours 255 - 128 = 127, so the reference is solved with
  // 127.
  const std::vector<double> steady = difftest::SteadyField(kSourceX, kSourceY, 127.0);
  for (int step = 0; step < 10000; ++step) StepRealLattice(lattices.realPair);
  const float* real = lattices.realPair.current->cells;
  double largest = 0.0;
  for (int x = 1; x <= 62; ++x) {
    for (int y = 1; y <= 62; ++y) {
      const int i = CellIndex(x, y);
      // Skipped because the reference holds 127 here and the lattice 255.
      if (i == CellIndex(kSourceX, kSourceY)) continue;
      largest = std::max(largest, std::fabs(real[i] - steady[static_cast<size_t>(i)]));
    }
  }
  EXPECT_LT(largest, 0.002);
  EXPECT_EQ(real[CellIndex(kSourceX, kSourceY)], 255.0f);
}

}  // namespace
