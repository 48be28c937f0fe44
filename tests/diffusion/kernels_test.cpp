// The diffusion kernels, the running mean and the lattice-set life cycle, on small hand-made
// lattices. Every kernel case runs on each vector unit (Plain, the reference loops, included), and
// each unit's kernels must give exactly what the plain loops give.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "lattices.h"
#include "runtime.h"
#include "testing.h"
#include "vector_unit_cases.h"

namespace {

constexpr RoundingRule kAllRules[] = {RoundingRule::RandomRound, RoundingRule::RoundDown, RoundingRule::RoundHalfUp,
                                      RoundingRule::MeanPlusOne};

const char* RuleName(RoundingRule rule) {
  switch (rule) {
    case RoundingRule::RandomRound:
      return "RandomRound";
    case RoundingRule::RoundDown:
      return "RoundDown";
    case RoundingRule::RoundHalfUp:
      return "RoundHalfUp";
    case RoundingRule::MeanPlusOne:
      return "MeanPlusOne";
  }
  return "?";
}

bool IsBorder(int x, int y) { return x == 0 || y == 0 || x == 63 || y == 63; }

// A pair of lattices on the test's own storage; previous starts as garbage on purpose, since every
// step must begin by copying.
template <typename Grid>
struct OwnedPair {
  Grid current{};
  Grid previous{};
  LatticePair<Grid> pair{&current, &previous};
  OwnedPair() {
    using Cell = std::remove_reference_t<decltype(previous.cells[0])>;
    std::fill(std::begin(previous.cells), std::end(previous.cells), static_cast<Cell>(99));
  }
  auto& At(int x, int y) { return current.cells[CellIndex(x, y)]; }
};
using BytePair = OwnedPair<ByteGrid>;
using RealPair = OwnedPair<RealGrid>;

class KernelTest : public ::testing::TestWithParam<rt::VectorUnit> {
 protected:
  void SetUp() override {
    platform::StartHeadlessForTest();
    SKIP_UNLESS_VECTOR_UNIT_RUNS(GetParam());
    SetDiffusionUnit(GetParam());
    rt::SetRandomUnit(GetParam());
    ASSERT_EQ(DiffusionUnit(), GetParam());
  }
  void TearDown() override { SetDiffusionUnit(rt::WidestVectorUnit()); }
};

class LatticeSetTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::StartHeadlessForTest(); }
};

// ---- Byte steps -----------------------------------------------------------------------------

TEST_P(KernelTest, ZeroLatticeStaysZeroExceptMeanPlusOneWhichFillsWithOnes) {
  for (RoundingRule rule : kAllRules) {
    SCOPED_TRACE(RuleName(rule));
    BytePair lattice;
    StepByteLattice(lattice.pair, rule);
    const int interior = rule == RoundingRule::MeanPlusOne ? 1 : 0;
    for (int x = 0; x < 64; ++x) {
      for (int y = 0; y < 64; ++y) {
        ASSERT_EQ(lattice.At(x, y), IsBorder(x, y) ? 0 : interior) << "cell " << x << "," << y;
      }
    }
  }
}

// One free cell at (5, 7) with the given neighbours (x, y-1), (x, y+1), (x-1, y), (x+1, y).
struct NeighbourCase {
  RoundingRule rule;
  std::array<uint8_t, 4> neighbours;
  uint8_t expected;
};

TEST_P(KernelTest, FreeCellTakesTheRoundedMeanOfWhatItsNeighboursFeed) {
  const NeighbourCase cases[] = {
      // Held 255 feeds 127, held 128 feeds 0.
      {RoundingRule::RoundDown, {255, 0, 0, 0}, 31},
      {RoundingRule::RoundHalfUp, {255, 0, 0, 0}, 32},
      {RoundingRule::RoundDown, {128, 128, 128, 128}, 0},
      {RoundingRule::RoundHalfUp, {128, 128, 128, 128}, 0},
      {RoundingRule::RoundDown, {255, 255, 255, 255}, 127},
      {RoundingRule::RoundHalfUp, {255, 255, 255, 255}, 127},
      {RoundingRule::RoundDown, {127, 127, 127, 127}, 127},
      {RoundingRule::RoundHalfUp, {127, 127, 127, 127}, 127},
      // s = 4q + m: RoundDown gives q; RoundHalfUp q for m = 0, 1 and q + 1 for m = 2, 3.
      {RoundingRule::RoundDown, {3, 2, 0, 0}, 1},
      {RoundingRule::RoundDown, {4, 3, 0, 0}, 1},
      {RoundingRule::RoundHalfUp, {3, 2, 0, 0}, 1},
      {RoundingRule::RoundHalfUp, {3, 3, 0, 0}, 2},
      {RoundingRule::RoundHalfUp, {4, 3, 0, 0}, 2},
      {RoundingRule::RoundHalfUp, {1, 0, 0, 0}, 0},
      {RoundingRule::RoundHalfUp, {2, 0, 0, 0}, 1},
      {RoundingRule::RoundHalfUp, {129, 130, 0, 0}, 1},  // held neighbours feed 1 and 2
      // RandomRound is exact when the sum is a multiple of 4.
      {RoundingRule::RandomRound, {128, 128, 128, 128}, 0},
      {RoundingRule::RandomRound, {132, 4, 4, 4}, 4},
      // MeanPlusOne sums the whole bytes and stores modulo 256.
      {RoundingRule::MeanPlusOne, {255, 0, 0, 0}, 64},
      {RoundingRule::MeanPlusOne, {128, 0, 0, 0}, 33},
      {RoundingRule::MeanPlusOne, {127, 127, 127, 127}, 128},
      {RoundingRule::MeanPlusOne, {255, 255, 255, 255}, 0},
      {RoundingRule::MeanPlusOne, {255, 255, 255, 254}, 255},
  };
  for (const NeighbourCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << RuleName(c.rule) << " neighbours " << int(c.neighbours[0]) << ","
                                      << int(c.neighbours[1]) << "," << int(c.neighbours[2]) << ","
                                      << int(c.neighbours[3]));
    BytePair lattice;
    lattice.At(5, 6) = c.neighbours[0];
    lattice.At(5, 8) = c.neighbours[1];
    lattice.At(4, 7) = c.neighbours[2];
    lattice.At(6, 7) = c.neighbours[3];
    StepByteLattice(lattice.pair, c.rule);
    EXPECT_EQ(lattice.At(5, 7), c.expected);
  }
}

TEST_P(KernelTest, RandomRoundOfNeighboursFeeding127GivesExactly127UnderEveryDraw) {
  // 508 plus a draw of 0..3, divided by 4. Held neighbours of 255 stay, so every step redraws.
  rt::SetRandomSeed(11);
  BytePair lattice;
  lattice.At(5, 6) = 255;
  lattice.At(5, 8) = 255;
  lattice.At(4, 7) = 255;
  lattice.At(6, 7) = 255;
  for (int step = 0; step < 200; ++step) {
    StepByteLattice(lattice.pair, RoundingRule::RandomRound);
    ASSERT_EQ(lattice.At(5, 7), 127) << "step " << step;
  }
  // Free neighbours of 127 feed the same.
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    rt::SetRandomSeed(seed);
    BytePair free;
    free.At(5, 6) = 127;
    free.At(5, 8) = 127;
    free.At(4, 7) = 127;
    free.At(6, 7) = 127;
    StepByteLattice(free.pair, RoundingRule::RandomRound);
    ASSERT_EQ(free.At(5, 7), 127) << "seed " << seed;
  }
}

TEST_P(KernelTest, RandomRoundWithChosenDrawsRoundsUpOnlyWhenTheDrawMakesUpTheRemainder) {
  // Neighbour sum 5 = 4 + 1: the draw 3 gives 2, the draws 0, 1 and 2 give 1.
  for (uint8_t draw = 0; draw < 4; ++draw) {
    SCOPED_TRACE(int(draw));
    BytePair lattice;
    lattice.At(5, 6) = 3;
    lattice.At(6, 7) = 2;
    RoundingOffsets offsets{};
    std::fill(std::begin(offsets.cells), std::end(offsets.cells), draw);
    StepByteLatticeWithOffsets(lattice.pair, offsets);
    EXPECT_EQ(lattice.At(5, 7), draw == 3 ? 2 : 1);
    // Neighbour sum 0 stays 0 under any draw.
    EXPECT_EQ(lattice.At(40, 40), 0);
  }
}

TEST_P(KernelTest, DrawnOffsetsAreFreshUniformDrawsFromZeroToThree) {
  RoundingOffsets first{};
  RoundingOffsets offsets{};
  std::array<int, 4> counts{};
  int changed = 0;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    DrawRoundingOffsets(offsets);
    if (round == 0) first = offsets;
    for (int x = 1; x <= 62; ++x) {
      for (int y = 1; y <= 62; ++y) {
        const uint8_t r = offsets.cells[CellIndex(x, y)];
        ASSERT_LT(r, 4) << "cell " << x << "," << y;
        ++counts[r];
        if (round == 1 && r != first.cells[CellIndex(x, y)]) ++changed;
      }
    }
  }
  // 38440 draws: 9610 expected for each value, standard deviation about 85.
  for (size_t value = 0; value < 4; ++value) {
    EXPECT_NEAR(counts[value], kRounds * 3844 / 4, 500) << "value " << value;
  }
  // A fresh draw differs from the last one with probability 3/4.
  EXPECT_NEAR(changed, 3844 * 3 / 4, 200);
}

TEST_P(KernelTest, RandomRoundIsUnbiased) {
  // A free cell between held neighbours feeding 3 and 2 (sum 5) becomes 1 or 2, and 2 in a
  // quarter of the steps, so that its expected value is 5/4 exactly.
  rt::SetRandomSeed(7);
  BytePair lattice;
  lattice.At(5, 6) = 131;
  lattice.At(5, 8) = 130;
  lattice.At(4, 7) = 128;
  lattice.At(6, 7) = 128;
  constexpr int kSteps = 4000;
  int ups = 0;
  for (int step = 0; step < kSteps; ++step) {
    StepByteLattice(lattice.pair, RoundingRule::RandomRound);
    const uint8_t value = lattice.At(5, 7);
    ASSERT_TRUE(value == 1 || value == 2) << int(value);
    ups += value == 2;
  }
  EXPECT_NEAR(ups, kSteps / 4, 150);  // standard deviation about 27
}

TEST_P(KernelTest, BorderAndHeldCellsKeepTheirValuesAndFreeCellsStayFree) {
  for (RoundingRule rule : kAllRules) {
    SCOPED_TRACE(RuleName(rule));
    rt::SetRandomSeed(3);
    BytePair lattice;
    for (int x = 0; x < 64; ++x) {
      for (int y = 0; y < 64; ++y) {
        if (IsBorder(x, y)) {
          lattice.At(x, y) = static_cast<uint8_t>((7 * x + 13 * y) % 256);
        } else if ((x * 31 + y * 17) % 23 == 0) {
          lattice.At(x, y) = static_cast<uint8_t>(128 + (x * y) % 128);
        } else {
          lattice.At(x, y) = static_cast<uint8_t>(rt::Random(128));
        }
      }
    }
    const ByteGrid start = lattice.current;
    for (int step = 0; step < 200; ++step) {
      StepByteLattice(lattice.pair, rule);
      // The step before is kept in previous.
      if (step == 0) {
        ASSERT_TRUE(std::equal(std::begin(start.cells), std::end(start.cells), lattice.previous.cells));
      }
    }
    for (int x = 0; x < 64; ++x) {
      for (int y = 0; y < 64; ++y) {
        const uint8_t was = start.cells[CellIndex(x, y)];
        const uint8_t now = lattice.At(x, y);
        if (IsBorder(x, y) || was >= 128) {
          ASSERT_EQ(now, was) << "cell " << x << "," << y;
        } else if (rule != RoundingRule::MeanPlusOne) {
          ASSERT_LT(now, 128) << "cell " << x << "," << y;
        }
      }
    }
  }
}

TEST_P(KernelTest, MeanPlusOneHoldsACellOnceItReaches128) {
  // Neighbours of 127 give (508 div 4) + 1 = 128: held from then on, though its neighbours change.
  BytePair lattice;
  lattice.At(20, 20) = 127;
  lattice.At(20, 22) = 127;
  lattice.At(19, 21) = 127;
  lattice.At(21, 21) = 127;
  StepByteLattice(lattice.pair, RoundingRule::MeanPlusOne);
  ASSERT_EQ(lattice.At(20, 21), 128);
  for (int step = 0; step < 50; ++step) {
    StepByteLattice(lattice.pair, RoundingRule::MeanPlusOne);
    ASSERT_EQ(lattice.At(20, 21), 128) << "step " << step;
  }
  // Its former neighbours did change meanwhile.
  EXPECT_NE(lattice.At(20, 20), 127);
}

// ---- Real step --------------------------------------------------------------------------------

struct RealCase {
  const char* what;
  float centre;
  std::array<float, 4> neighbours;  // (x, y-1), (x, y+1), (x-1, y), (x+1, y)
  float expected;
};

TEST_P(KernelTest, RealCellTakesTheMeanOfWhatItsNeighboursFeed) {
  const float tiny = std::ldexp(1.0f, -24);  // half an ulp of 1.0
  const RealCase cases[] = {
      {"source 255 feeds 127", 0.0f, {255.0f, 0, 0, 0}, 31.75f},
      {"held 128 feeds 0", 0.0f, {128.0f, 128.0f, 128.0f, 128.0f}, 0.0f},
      {"held 127.5 feeds itself", 0.0f, {127.5f, 0, 0, 0}, 127.5f / 4},
      {"free 127 feeds itself", 0.0f, {127.0f, 127.0f, 127.0f, 127.0f}, 127.0f},
      {"127.0 is free", 127.0f, {0, 0, 0, 0}, 0.0f},
      {"127.5 is held", 127.5f, {0, 0, 0, 0}, 127.5f},
      {"200 is held", 200.0f, {255.0f, 255.0f, 255.0f, 255.0f}, 200.0f},
      // The sum is rounded to a 4-byte real after each neighbour, in neighbour order.
      {"rounded after each neighbour", 0.0f, {1.0f, tiny, tiny, 0}, 0.25f},
      {"neighbour order", 0.0f, {tiny, tiny, 0, 1.0f}, (1.0f + 2 * tiny) / 4},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.what);
    RealPair lattice;
    lattice.At(5, 7) = c.centre;
    lattice.At(5, 6) = c.neighbours[0];
    lattice.At(5, 8) = c.neighbours[1];
    lattice.At(4, 7) = c.neighbours[2];
    lattice.At(6, 7) = c.neighbours[3];
    StepRealLattice(lattice.pair);
    EXPECT_EQ(lattice.At(5, 7), c.expected);
  }
}

TEST_P(KernelTest, RealBorderAndHeldCellsKeepTheirValues) {
  RealPair lattice;
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 64; ++y) {
      if (IsBorder(x, y)) lattice.At(x, y) = static_cast<float>((5 * x + 3 * y) % 100);
    }
  }
  lattice.At(10, 10) = 255.0f;
  lattice.At(30, 20) = 128.0f;
  lattice.At(40, 50) = 127.25f;
  const RealGrid start = lattice.current;
  for (int step = 0; step < 300; ++step) StepRealLattice(lattice.pair);
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 64; ++y) {
      const float was = start.cells[CellIndex(x, y)];
      if (IsBorder(x, y) || was > 127.0f) {
        ASSERT_EQ(lattice.At(x, y), was) << "cell " << x << "," << y;
      } else {
        ASSERT_GE(lattice.At(x, y), 0.0f);
        ASSERT_LE(lattice.At(x, y), 127.0f);
      }
    }
  }
  EXPECT_GT(lattice.At(11, 10), 31.75f);  // it did diffuse
}

// ---- Running mean -------------------------------------------------------------------------------

TEST_P(KernelTest, FirstUpdateAfterRestartCopiesTheByteLatticeHeldCellsIncluded) {
  ByteGrid bytes{};
  for (int i = 0; i < kLatticeCells; ++i) bytes.cells[i] = static_cast<uint8_t>(i * 37);
  bytes.cells[CellIndex(10, 10)] = 255;
  bytes.cells[CellIndex(30, 20)] = 128;
  RealGrid mean{};
  std::fill(std::begin(mean.cells), std::end(mean.cells), 55.5f);
  int16_t meanCount = 1234;
  RestartMean(meanCount);
  EXPECT_EQ(meanCount, 0);
  UpdateMean(mean, meanCount, bytes);
  EXPECT_EQ(meanCount, 1);
  for (int i = 0; i < kLatticeCells; ++i) {
    ASSERT_EQ(mean.cells[i], static_cast<float>(bytes.cells[i])) << "cell " << i;
  }
}

TEST_P(KernelTest, MeanIsTheAverageOfTheLatticesSinceTheRestart) {
  const std::vector<uint8_t> fills = {10, 20, 255, 0, 3, 128, 77};
  RealGrid mean{};
  int16_t meanCount = 0;
  double sum = 0.0;
  for (size_t k = 0; k < fills.size(); ++k) {
    ByteGrid bytes{};
    std::fill(std::begin(bytes.cells), std::end(bytes.cells), fills[k]);
    bytes.cells[0] = static_cast<uint8_t>(fills[k] / 2);
    UpdateMean(mean, meanCount, bytes);
    sum += fills[k];
    EXPECT_EQ(meanCount, static_cast<int16_t>(k + 1));
    EXPECT_NEAR(mean.cells[100], sum / static_cast<double>(k + 1), 1e-4) << "after " << k + 1;
  }
}

TEST_P(KernelTest, MeanCountHoldsAt32767AndTheMeanStaysAnAverage) {
  // Counting on would wrap to -32768 and then reach -1, whose weights divide by zero.
  RealGrid mean{};
  int16_t meanCount = kMeanCountLimit;
  ByteGrid full{};
  std::fill(std::begin(full.cells), std::end(full.cells), uint8_t{255});
  UpdateMean(mean, meanCount, full);
  EXPECT_EQ(meanCount, kMeanCountLimit);
  EXPECT_FLOAT_EQ(mean.cells[0], 255.0f / 32768.0f);
  float last = mean.cells[0];
  for (int k = 0; k < 2 * 32768; ++k) {
    UpdateMean(mean, meanCount, full);
    ASSERT_EQ(meanCount, kMeanCountLimit);
    ASSERT_TRUE(std::isfinite(mean.cells[0])) << "update " << k;
    ASSERT_GE(mean.cells[0], last) << "update " << k;  // moves towards 255, never away
    ASSERT_LE(mean.cells[0], 255.0f);
    last = mean.cells[0];
  }
  // After two time constants the weight left on the start (0) is about e^-2.
  EXPECT_NEAR(mean.cells[0], 255.0 * (1.0 - std::exp(-2.0)), 1.0);
}

// ---- Every unit against the plain loops ----------------------------------------------------------

// Lattices to step: every byte value (the held bit set at random), a spread from diffcomp's
// sources, and all held; reals over the whole range with some held, including 127 and 128 exactly,
// small values whose sums round at every neighbour, and negative zero.
struct Fixture {
  const char* name;
  ByteGrid bytes;
  RealGrid reals;
  RealGrid mean;
};

std::vector<Fixture> MakeFixtures() {
  std::vector<Fixture> fixtures(3);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  fixtures[0].name = "every value";
  fixtures[1].name = "spread from sources";
  fixtures[2].name = "all held";
  for (int i = 0; i < kLatticeCells; ++i) {
    fixtures[0].bytes.cells[i] = static_cast<uint8_t>(next());
    const uint32_t kind = next() % 8;
    fixtures[0].reals.cells[i] = kind == 0   ? 127.0f
                                 : kind == 1 ? 128.0f
                                 : kind == 2 ? std::ldexp(static_cast<float>(next() % 1024), -30)
                                 : kind == 3 ? -0.0f
                                             : static_cast<float>(next() % 25600) / 100.0f;
    fixtures[0].mean.cells[i] = static_cast<float>(next() % 100000) / 391.0f;
    fixtures[1].bytes.cells[i] = 0;
    fixtures[1].reals.cells[i] = 0.0f;
    fixtures[1].mean.cells[i] = 0.0f;
    fixtures[2].bytes.cells[i] = static_cast<uint8_t>(128 + next() % 128);
    fixtures[2].reals.cells[i] = 128.0f + static_cast<float>(next() % 1270) / 10.0f;
    fixtures[2].mean.cells[i] = 1.0f;
  }
  for (auto [x, y, v] : {std::tuple{10, 10, 255}, {20, 40, 255}, {30, 20, 128}, {1, 1, 255}, {62, 62, 255}}) {
    fixtures[1].bytes.At(x, y) = static_cast<uint8_t>(v);
    fixtures[1].reals.At(x, y) = static_cast<float>(v);
  }
  return fixtures;
}

// Forty steps of every rule, of the reals and of the mean from each fixture, on the unit and on the
// plain loops, lattice for lattice after every step.
TEST_P(KernelTest, EveryStepEqualsThePlainLoopsCellForCell) {
  for (const Fixture& fixture : MakeFixtures()) {
    for (RoundingRule rule : kAllRules) {
      SCOPED_TRACE(::testing::Message() << fixture.name << ", " << RuleName(rule));
      BytePair plain;
      BytePair vector;
      plain.current = vector.current = fixture.bytes;
      RealPair plainReals;
      RealPair vectorReals;
      plainReals.current = vectorReals.current = fixture.reals;
      RealGrid plainMean = fixture.mean;
      RealGrid vectorMean = fixture.mean;
      int16_t plainCount = 3;
      int16_t vectorCount = 3;
      for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        rt::SetRandomSeed(static_cast<uint64_t>(step));
        SetDiffusionUnit(rt::VectorUnit::Plain);
        StepByteLattice(plain.pair, rule);
        StepRealLattice(plainReals.pair);
        UpdateMean(plainMean, plainCount, plain.current);
        const uint64_t plainState = rt::randomState;
        rt::SetRandomSeed(static_cast<uint64_t>(step));
        SetDiffusionUnit(GetParam());
        StepByteLattice(vector.pair, rule);
        StepRealLattice(vectorReals.pair);
        UpdateMean(vectorMean, vectorCount, vector.current);
        ASSERT_EQ(rt::randomState, plainState);
        ASSERT_EQ(std::memcmp(&plain.current, &vector.current, sizeof(ByteGrid)), 0);
        ASSERT_EQ(std::memcmp(&plain.previous, &vector.previous, sizeof(ByteGrid)), 0);
        // Bit for bit, so that a negative zero is told from a zero.
        ASSERT_EQ(std::memcmp(&plainReals.current, &vectorReals.current, sizeof(RealGrid)), 0);
        ASSERT_EQ(std::memcmp(&plainMean, &vectorMean, sizeof(RealGrid)), 0);
      }
    }
  }
}

// The figures' sums: on every unit exactly the plain loops' (one order for all), and within the
// rounding of 4-byte reals of the sums taken in 8-byte reals cell by cell.
TEST_P(KernelTest, FigureSumsEqualThePlainLoopsAndTheSumsCellByCell) {
  for (const Fixture& fixture : MakeFixtures()) {
    SCOPED_TRACE(fixture.name);
    double sum = 0.0;
    double squares = 0.0;
    ErrorSums(fixture.bytes, fixture.reals, sum, squares);
    const double reals = RealSum(fixture.reals);
    SetDiffusionUnit(rt::VectorUnit::Plain);
    double plainSum = 0.0;
    double plainSquares = 0.0;
    ErrorSums(fixture.bytes, fixture.reals, plainSum, plainSquares);
    EXPECT_EQ(sum, plainSum);
    EXPECT_EQ(squares, plainSquares);
    EXPECT_EQ(reals, RealSum(fixture.reals));
    SetDiffusionUnit(GetParam());
    double exactSum = 0.0;
    double exactSquares = 0.0;
    double exactReals = 0.0;
    for (int y = 1; y <= 62; ++y) {
      for (int x = 0; x < 64; ++x) {
        const double e = static_cast<double>(fixture.bytes.At(x, y)) - double{fixture.reals.At(x, y)};
        exactSum += e;
        exactSquares += e * e;
        exactReals += fixture.reals.At(x, y);
      }
    }
    EXPECT_NEAR(sum, exactSum, 1e-5 * (std::abs(exactSum) + 3968 * 255));
    EXPECT_NEAR(squares, exactSquares, 1e-6 * exactSquares + 1e-9);
    EXPECT_NEAR(reals, exactReals, 1e-6 * exactReals + 1e-9);
  }
}

INSTANTIATE_FOR_VECTOR_UNITS(KernelTest);

// ---- Lattice sets ---------------------------------------------------------------------------

struct SetShape {
  int bytePairs;
  bool keepsMean;
  size_t blocks;
  size_t bytes;
};

TEST_F(LatticeSetTest, TakesItsBlocksZeroedAndGivesThemAllBack) {
  const SetShape shapes[] = {
      {1, true, 5, 2 * 4096 + 3 * 16384},    // diffcomp: byte pair, real pair, mean
      {4, false, 10, 8 * 4096 + 2 * 16384},  // diffvar: four byte pairs, real pair
  };
  for (const SetShape& shape : shapes) {
    SCOPED_TRACE(shape.bytePairs);
    platform::StartHeadlessForTest();
    LatticeSet set{shape.bytePairs, shape.keepsMean};
    ClearLatticeRefs(set);
    ReleaseLattices(set);  // empty references are skipped
    EXPECT_EQ(rt::BlocksHeld(), 0u);

    AllocateLattices(set);
    EXPECT_EQ(rt::BlocksHeld(), shape.blocks);
    EXPECT_EQ(rt::BytesHeld(), shape.bytes);
    for (int k = 0; k < shape.bytePairs; ++k) {
      for (const ByteGrid* grid : {set.bytePairs[k].current, set.bytePairs[k].previous}) {
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(std::all_of(std::begin(grid->cells), std::end(grid->cells), [](uint8_t v) { return v == 0; }));
      }
    }
    std::vector<const RealGrid*> reals = {set.realPair.current, set.realPair.previous};
    if (shape.keepsMean) reals.push_back(set.mean);
    for (const RealGrid* grid : reals) {
      ASSERT_NE(grid, nullptr);
      EXPECT_TRUE(std::all_of(std::begin(grid->cells), std::end(grid->cells), [](float v) { return v == 0.0f; }));
    }
    EXPECT_EQ(set.mean == nullptr, !shape.keepsMean);

    // Allocating again gives the old blocks back first.
    set.meanCount = 9;
    set.bytePairs[0].current->cells[100] = 42;
    AllocateLattices(set);
    EXPECT_EQ(rt::BlocksHeld(), shape.blocks);
    EXPECT_EQ(set.meanCount, 0);
    EXPECT_EQ(set.bytePairs[0].current->cells[100], 0);

    ReleaseLattices(set);
    EXPECT_EQ(rt::BlocksHeld(), 0u);
    EXPECT_EQ(set.realPair.current, nullptr);
    EXPECT_EQ(set.bytePairs[0].previous, nullptr);
    EXPECT_EQ(set.mean, nullptr);
  }
}

}  // namespace
