// The relaxation step on its own: which cells it writes, what it reads, which draws it takes,
// and that its random rounding relaxes towards the discrete Laplace solution.
#include "lattice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "draw_reference.h"
#include "runtime.h"
#include "vector_unit_cases.h"

namespace laplace {
namespace {

// Every case runs on each vector unit of the step (Plain, the reference loop, included), which
// must take the same draws for the same cells.
class LatticeTest : public ::testing::TestWithParam<rt::VectorUnit> {
 protected:
  void SetUp() override {
    SKIP_UNLESS_VECTOR_UNIT_RUNS(GetParam());
    StartLattice();
    SetRelaxUnit(GetParam());
    rt::SetRandomUnit(GetParam());
    ASSERT_EQ(RelaxUnit(), GetParam());
    std::memset(blockA, 0, sizeof blockA);
    std::memset(blockB, 0, sizeof blockB);
    current = blockA;
    next = blockB;
    rt::randomState = rt::kInitialRandomState;
    rt::drawLanes = rt::DrawLanesFromSeed(rt::kInitialDrawSeed);
  }

  static uint8_t& Cur(int x, int y) { return current[CellIndex(x, y)]; }

  alignas(64) static inline uint8_t blockA[kLatticeBytes];
  alignas(64) static inline uint8_t blockB[kLatticeBytes];
};

// The step as written down, one cell at a time, for comparison with the real one: each row takes a
// group of 64 draws for every 64 cells from its first, then one for its last 64 cells if any are
// left (whose values stand), or one group for all its cells when narrower than 64.
void ReferenceStep(ReferenceDraws& draws) {
  const int x0 = frame.left + 1;
  const int width = frame.right - 1 - x0 + 1;
  const auto relax = [](int x, int y, uint8_t r) {
    const uint8_t b = current[CellIndex(x, y)];
    if (b >= 128) {
      next[CellIndex(x, y)] = b;
    } else {
      const int s = (current[CellIndex(x - 1, y)] & 127) + (current[CellIndex(x + 1, y)] & 127) +
                    (current[CellIndex(x, y + 1)] & 127) + (current[CellIndex(x, y - 1)] & 127);
      next[CellIndex(x, y)] = static_cast<uint8_t>((s + r) / 4);
    }
  };
  for (int y = frame.top + 1; y <= frame.bottom - 1 && width > 0; ++y) {
    uint8_t group[64];
    int start = 0;
    for (; start < width; start += 64) {
      draws.Group(2, group);
      const int first = start + 64 <= width || width < 64 ? start : width - 64;
      for (int k = 0; k < 64 && first + k < width; ++k) relax(x0 + first + k, y, group[k]);
    }
  }
  std::swap(current, next);
}

// The lanes after `blocks` blocks from `lanes`.
rt::DrawLaneState LanesAfter(const rt::DrawLaneState& lanes, int blocks) {
  const rt::DrawLaneState saved = rt::drawLanes;
  rt::drawLanes = lanes;
  ReferenceDraws draws;
  for (int b = 0; b < blocks; ++b) draws.NextBlock();
  rt::drawLanes = saved;
  return draws.Lanes();
}

TEST_P(LatticeTest, FramesWithoutInteriorOnlyExchangeTheLattices) {
  const Frame frames[] = {
      {10, 10, 11, 30},  // two cells wide
      {10, 10, 30, 11},  // two cells high
      {10, 10, 10, 10},  // one cell
      {30, 10, 10, 40},  // right < left
      {10, 40, 30, 10},  // bottom < top
      {319, 199, 0, 0},  // both inverted, corners at the screen's ends
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(::testing::Message() << f.left << "," << f.top << "," << f.right << "," << f.bottom);
    std::memset(blockA, 7, sizeof blockA);
    std::memset(blockB, 9, sizeof blockB);
    current = blockA;
    next = blockB;
    frame = f;
    const rt::DrawLaneState lanes = rt::drawLanes;
    RelaxStep();
    EXPECT_EQ(current, blockB);
    EXPECT_EQ(next, blockA);
    EXPECT_TRUE(SameLanes(rt::drawLanes, lanes)) << "no cell, no draw";
    for (int i = 0; i < kLatticeBytes; ++i) {
      ASSERT_EQ(blockA[i], 7) << i;
      ASSERT_EQ(blockB[i], 9) << i;
    }
  }
}

TEST_P(LatticeTest, WritesOnlyTheInteriorAndReadsOnlyTheFrame) {
  frame = {40, 30, 90, 70};
  // Outside the frame: large values in both lattices that would show in any cell reading them.
  for (int y = 0; y < kLatticeHeight; ++y) {
    for (int x = 0; x < kLatticeWidth; ++x) {
      const bool inFrame = x >= 40 && x <= 90 && y >= 30 && y <= 70;
      blockA[CellIndex(x, y)] = inFrame ? 0 : 127;
      blockB[CellIndex(x, y)] = inFrame ? 55 : 126;
    }
  }
  RelaxStep();
  for (int y = 0; y < kLatticeHeight; ++y) {
    for (int x = 0; x < kLatticeWidth; ++x) {
      const bool interior = x > 40 && x < 90 && y > 30 && y < 70;
      const bool inFrame = x >= 40 && x <= 90 && y >= 30 && y <= 70;
      const uint8_t expected = interior ? 0 : inFrame ? 55 : 126;
      ASSERT_EQ(current[CellIndex(x, y)], expected) << x << "," << y;
      ASSERT_EQ(next[CellIndex(x, y)], inFrame ? 0 : 127) << x << "," << y;
    }
  }
}

TEST_P(LatticeTest, FreeCellAmongFourHeld255sBecomesAndStays127) {
  frame = {0, 0, 10, 10};
  Cur(4, 5) = Cur(6, 5) = Cur(5, 4) = Cur(5, 6) = 255;
  for (int step = 1; step <= 50; ++step) {
    RelaxStep();
    ASSERT_EQ(Cur(5, 5), 127) << "step " << step;
    ASSERT_EQ(Cur(4, 5), 255);
  }
}

TEST_P(LatticeTest, ZerosStayZeroOverTheWholeScreen) {
  frame = {0, 0, 319, 199};
  for (int step = 0; step < 20; ++step) RelaxStep();
  for (int i = 0; i < kLatticeBytes; ++i) {
    ASSERT_EQ(blockA[i], 0) << i;
    ASSERT_EQ(blockB[i], 0) << i;
  }
}

TEST_P(LatticeTest, TakesAGroupForEach64CellsOfARowHeldOrFree) {
  struct Case {
    Frame frame;
    int blocks;  // four groups a block, a step starting on a fresh one
  };
  const Case cases[] = {
      {{20, 20, 120, 80}, 30},  // 99 cells a row: two groups, 59 rows
      {{0, 0, 319, 199}, 248},  // 318: five groups, 198 rows
      {{0, 0, 65, 4}, 1},       // 64 exactly: one group, 3 rows
      {{0, 0, 10, 10}, 3},      // narrower than a group: one, 9 rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame.left << "," << c.frame.top << "," << c.frame.right << ","
                                      << c.frame.bottom);
    frame = c.frame;
    for (const bool withHeld : {false, true}) {
      for (int y = frame.top + 1; y < frame.bottom; ++y) {
        for (int x = frame.left + 1; x < frame.right; ++x) {
          Cur(x, y) = withHeld && (x * 7 + y * 3) % 5 == 0 ? static_cast<uint8_t>(128 + (x % 128)) : uint8_t{0};
        }
      }
      const rt::DrawLaneState lanes = rt::drawLanes;
      RelaxStep();
      EXPECT_TRUE(SameLanes(rt::drawLanes, LanesAfter(lanes, c.blocks))) << "held cells " << withHeld;
    }
  }
}

TEST_P(LatticeTest, HeldCellsKeepTheirByte) {
  frame = {0, 0, 319, 199};
  for (int x = 1; x < 319; ++x) Cur(x, 100) = static_cast<uint8_t>(128 + x % 128);
  for (int step = 0; step < 30; ++step) RelaxStep();
  for (int x = 1; x < 319; ++x) ASSERT_EQ(Cur(x, 100), 128 + x % 128) << x;
}

TEST_P(LatticeTest, LoneOneFadesAndSpreadsWithOneChanceInFour) {
  frame = {0, 0, 20, 20};
  const int trials = 4000;
  std::array<int, 4> spread{};
  for (int t = 0; t < trials; ++t) {
    std::memset(blockA, 0, sizeof blockA);
    std::memset(blockB, 0, sizeof blockB);
    current = blockA;
    next = blockB;
    rt::drawLanes = rt::DrawLanesFromSeed(static_cast<uint64_t>(t + 1));
    Cur(10, 10) = 1;
    RelaxStep();
    ASSERT_EQ(Cur(10, 10), 0);
    const int around[4][2] = {{9, 10}, {11, 10}, {10, 9}, {10, 11}};
    int sum = 0;
    for (size_t k = 0; k < 4; ++k) {
      const uint8_t v = Cur(around[k][0], around[k][1]);
      ASSERT_LE(v, 1);
      spread[k] += v;
      sum += v;
    }
    int total = 0;
    for (int i = 0; i < kLatticeBytes; ++i) total += current[i];
    ASSERT_EQ(total, sum) << "only the four neighbours can become 1";
  }
  for (size_t k = 0; k < 4; ++k) {
    // Binomial(4000, 1/4): standard deviation about 27; 150 is over five of them.
    EXPECT_NEAR(spread[k], trials / 4, 150) << "neighbour " << k;
  }
}

TEST_P(LatticeTest, PaintOnAnEdgeLineShowsEverySecondStep) {
  frame = {10, 10, 20, 20};
  ClearLattices();
  Cur(10, 15) = 200;  // the left edge line, written into `current` only
  for (int step = 1; step <= 6; ++step) {
    RelaxStep();
    EXPECT_EQ(Cur(10, 15), step % 2 == 0 ? 200 : 0) << "step " << step;
  }
}

TEST_P(LatticeTest, ClearLatticesZeroesBothBlocks) {
  std::memset(blockA, 0xAB, sizeof blockA);
  std::memset(blockB, 0xCD, sizeof blockB);
  ClearLattices();
  for (int i = 0; i < kLatticeBytes; ++i) {
    ASSERT_EQ(blockA[i], 0);
    ASSERT_EQ(blockB[i], 0);
  }
}

TEST_P(LatticeTest, MatchesTheCellByCellStep) {
  alignas(64) static uint8_t refA[kLatticeBytes];
  alignas(64) static uint8_t refB[kLatticeBytes];
  enum Cells { kFreeOnly, kMixed, kHeldOnly };
  struct Case {
    Frame frame;
    Cells cells;
  };
  const Case cases[] = {
      {{0, 0, 319, 199}, kMixed},   {{0, 0, 319, 199}, kFreeOnly}, {{60, 60, 260, 140}, kMixed},
      {{3, 7, 5, 190}, kMixed},     {{100, 0, 319, 2}, kFreeOnly}, {{0, 0, 33, 33}, kFreeOnly},
      {{0, 0, 33, 65}, kFreeOnly},  {{5, 5, 134, 13}, kFreeOnly},  {{1, 1, 200, 100}, kHeldOnly},
      {{0, 150, 319, 199}, kMixed}, {{0, 0, 65, 10}, kMixed},      {{0, 0, 66, 10}, kMixed},
      {{10, 10, 74, 30}, kMixed},   {{7, 3, 136, 40}, kMixed},     {{7, 3, 137, 40}, kMixed},
  };
  for (const Case& t : cases) {
    const Frame& f = t.frame;
    SCOPED_TRACE(::testing::Message() << f.left << "," << f.top << "," << f.right << "," << f.bottom << " cells "
                                      << t.cells);
    rt::randomState = 12345;
    for (int i = 0; i < kLatticeBytes; ++i) {
      const uint8_t value = static_cast<uint8_t>(rt::Random(256));
      blockA[i] = t.cells == kFreeOnly ? value & 127 : t.cells == kHeldOnly ? value | 128 : value;
      blockB[i] = static_cast<uint8_t>(rt::Random(256));
    }
    std::memcpy(refA, blockA, sizeof refA);
    std::memcpy(refB, blockB, sizeof refB);
    frame = f;
    const rt::DrawLaneState start = rt::DrawLanesFromSeed(12345);
    rt::drawLanes = start;

    current = blockA;
    next = blockB;
    for (int s = 0; s < 3; ++s) RelaxStep();
    const rt::DrawLaneState after = rt::drawLanes;
    uint8_t* real = current;

    current = refA;
    next = refB;
    rt::DrawLaneState lanes = start;
    for (int s = 0; s < 3; ++s) {
      ReferenceDraws draws(lanes);  // each step starts on a fresh block
      ReferenceStep(draws);
      lanes = draws.Lanes();
    }
    EXPECT_TRUE(SameLanes(after, lanes)) << "draws taken";
    EXPECT_EQ(std::memcmp(real, current, kLatticeBytes), 0);
    EXPECT_EQ(std::memcmp(real == blockA ? blockB : blockA, next, kLatticeBytes), 0);
  }
}

// The discrete Laplace solution with the frame's edges at 0 and the held cells at their values,
// by Gauss-Seidel in doubles.
std::vector<double> LaplaceSolution(const Frame& f, const std::vector<int>& heldValue) {
  std::vector<double> u(kLatticeBytes, 0.0);
  for (size_t i = 0; i < kLatticeBytes; ++i) {
    if (heldValue[i] >= 0) u[i] = heldValue[i];
  }
  for (int sweep = 0; sweep < 20000; ++sweep) {
    double change = 0;
    for (int y = f.top + 1; y < f.bottom; ++y) {
      for (int x = f.left + 1; x < f.right; ++x) {
        const auto i = static_cast<size_t>(CellIndex(x, y));
        if (heldValue[i] >= 0) continue;
        const double v = (u[i - 1] + u[i + 1] + u[i - kLatticeWidth] + u[i + kLatticeWidth]) / 4;
        change = std::max(change, std::abs(v - u[i]));
        u[i] = v;
      }
    }
    if (change < 1e-9) break;
  }
  return u;
}

TEST_P(LatticeTest, TimeAverageApproachesTheDiscreteLaplaceSolution) {
  frame = {30, 20, 70, 50};
  std::vector<int> heldValue(kLatticeBytes, -1);
  auto hold = [&](int x, int y, uint8_t byte) {
    Cur(x, y) = byte;
    heldValue[static_cast<size_t>(CellIndex(x, y))] = byte & 127;
  };
  for (int y = 26; y <= 44; ++y) hold(40, y, 255);  // a bar at 127
  for (int x = 50; x <= 62; ++x) hold(x, 30, 192);  // a bar at 64
  hold(60, 42, 160);                                // a point at 32
  const std::vector<double> solution = LaplaceSolution(frame, heldValue);

  for (int step = 0; step < 3000; ++step) RelaxStep();
  std::vector<double> sum(kLatticeBytes, 0.0);
  const int averaged = 4000;
  for (int step = 0; step < averaged; ++step) {
    RelaxStep();
    for (int y = frame.top + 1; y < frame.bottom; ++y) {
      for (int x = frame.left + 1; x < frame.right; ++x) sum[static_cast<size_t>(CellIndex(x, y))] += Cur(x, y) & 127;
    }
  }
  double worst = 0;
  for (int y = frame.top + 1; y < frame.bottom; ++y) {
    for (int x = frame.left + 1; x < frame.right; ++x) {
      const auto i = static_cast<size_t>(CellIndex(x, y));
      worst = std::max(worst, std::abs(sum[i] / averaged - solution[i]));
    }
  }
  // The step's expected value is exactly the Jacobi update, so only the noise of the average is
  // left; a biased rounding (always down, or half up) would be off by a whole unit or more.
  EXPECT_LT(worst, 0.5);
}

INSTANTIATE_FOR_VECTOR_UNITS(LatticeTest);

}  // namespace
}  // namespace laplace
