// The noise field model in-process: noise, smoothing, the running average and the blocks, on each
// vector unit; each unit's steps must give exactly the plain loops' fields.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <tuple>
#include <cmath>
#include <vector>

#include "draw_reference.h"
#include "noise_model.h"
#include "runtime.h"
#include "testing.h"
#include "vector_unit_cases.h"

namespace noise3d {

namespace {

// The outermost ring of the lattice, indices 0 and 63. The interior is 1 to 62 each way, 62 * 62 =
// 3844 cells.
bool IsEdge(int x, int y) { return x == 0 || y == 0 || x == kGridLast || y == kGridLast; }

// Sets the edge cells too, which AddNoise and Smooth leave alone.
void Fill(RealGrid& grid, float value) {
  for (float& cell : grid.cells) cell = value;
}

// Runs each test once per vector unit on a newly made model, and checks at the end that all its
// blocks were given back.
class NoiseModel : public ::testing::TestWithParam<rt::VectorUnit> {
 protected:
  void SetUp() override {
    // Comes first because a skip leaves SetUp at once, before a unit this processor lacks is
    // selected.
    SKIP_UNLESS_VECTOR_UNIT_RUNS(Unit());
    platform::StartHeadlessForTest();
    InitModel();
    SetNoiseUnit(Unit());
    rt::SetRandomUnit(Unit());
    // Makes sure the requested unit was really taken; otherwise a test could pass under the name
    // of a unit it never used.
    ASSERT_EQ(NoiseUnit(), Unit());
  }
  virtual rt::VectorUnit Unit() const { return GetParam(); }
  void TearDown() override {
    FreeModel();
    EXPECT_EQ(rt::BlocksHeld(), 0u);
  }
  // One whole step of the model. The order matters: Smooth exchanges field and scratch, so the
  // average has to be taken afterwards to receive the smoothed field and not the noisy one.
  static void Step() {
    AddNoise();
    Smooth();
    AccumulateAverage();
  }
};

TEST_P(NoiseModel, StartsWithThreeZeroedBlocksAndNoCount) {
  EXPECT_EQ(rt::BlocksHeld(), 3u);
  // 64 * 64 cells of four bytes are 16384 bytes a block.
  EXPECT_EQ(rt::BytesHeld(), 3u * 16384u);
  EXPECT_NE(field, scratch);
  EXPECT_NE(field, average);
  EXPECT_NE(scratch, average);
  for (const RealGrid* grid : {field, scratch, average}) {
    for (float cell : grid->cells) ASSERT_EQ(cell, 0.0f);
  }
  EXPECT_EQ(averageCount, 0.0f);
}

// Each row in four chunks of 16 cells from x = 1, a block of sixteen reals each (the last two
// unused), the serial generator untouched.
TEST_P(NoiseModel, AddNoiseTakesABlockOfRealsForEach16CellsOfARow) {
  field->At(1, 1) = 100.0f;
  rt::drawLanes = rt::DrawLanesFromSeed(1234);
  const uint64_t state = rt::randomState;
  ReferenceDraws draws;
  std::vector<double> reals(64 * 64);
  for (int y = 1; y < kGridLast; ++y) {
    for (int c = 0; c < 4; ++c) {
      double block[16];
      draws.Reals(block);
      for (int k = 0; k < 16 && 1 + 16 * c + k < kGridLast; ++k)
        reals[static_cast<size_t>(64 * y + 1 + 16 * c + k)] = block[k];
    }
  }

  AddNoise();
  for (int x = 1; x < kGridLast; ++x) {
    for (int y = 1; y < kGridLast; ++y) {
      const double r = reals[static_cast<size_t>(64 * y + x)];
      const float before = (x == 1 && y == 1) ? 100.0f : 0.0f;
      ASSERT_EQ(field->At(x, y), static_cast<float>((r - 0.5) * 128.0 + before)) << x << "," << y;
      ASSERT_GE(field->At(x, y) - before, -64.0f);
      ASSERT_LT(field->At(x, y) - before, 64.0f);
    }
  }
  for (int i = 0; i < kLatticeSide; ++i) {
    EXPECT_EQ(field->At(i, 0), 0.0f);
    EXPECT_EQ(field->At(i, kGridLast), 0.0f);
    EXPECT_EQ(field->At(0, i), 0.0f);
    EXPECT_EQ(field->At(kGridLast, i), 0.0f);
  }
  EXPECT_TRUE(SameLanes(rt::drawLanes, draws.Lanes())) << "a block for each 16 cells of a row";
  EXPECT_EQ(rt::randomState, state);
}

// One smoothing example: the cells set beforehand, all others being zero, and the one cell to
// check.
struct SmoothCase {
  const char* name;
  std::vector<std::array<float, 3>> cells;  // x, y, value in field before the smoothing
  int x, y;                                 // cell to look at afterwards
  float expected;
};
// Found by googletest through the argument's type; a failing case is then printed by name instead
// of as raw bytes.
void PrintTo(const SmoothCase& c, std::ostream* out) { *out << c.name; }

// Each case on each unit.
class NoiseSmooth : public ::testing::TestWithParam<std::tuple<SmoothCase, rt::VectorUnit>> {
 protected:
  void SetUp() override {
    SKIP_UNLESS_VECTOR_UNIT_RUNS(std::get<1>(GetParam()));
    platform::StartHeadlessForTest();
    InitModel();
    SetNoiseUnit(std::get<1>(GetParam()));
  }
  void TearDown() override { FreeModel(); }
};

TEST_P(NoiseSmooth, GivesTheMeanOfTheEightNeighbours) {
  const SmoothCase& c = std::get<0>(GetParam());
  for (const auto& cell : c.cells) {
    // The coordinates share a float array with the value; such small whole numbers convert back to
    // int exactly.
    field->At(static_cast<int>(cell[0]), static_cast<int>(cell[1])) = cell[2];
  }
  Smooth();
  // Smooth has exchanged the references, so field now names the block with the result, not the one
  // filled above.
  EXPECT_EQ(field->At(c.x, c.y), c.expected);
}

// From 2^24 on a float cannot hold every whole number: 2^24 + 1 rounds back to 2^24. At 2^60 a
// double has the same trouble, its neighbours being 128 or more away.
constexpr float k2p24 = 16777216.0f;
constexpr float k2p60 = 1152921504606846976.0f;

INSTANTIATE_TEST_SUITE_P(
    , NoiseSmooth,
    ::testing::Combine(
        ::testing::Values(
            SmoothCase{"CellItselfTakesNoPart", {{10, 20, 8}}, 10, 20, 0.0f},
            SmoothCase{"NeighbourAbove", {{10, 20, 8}}, 10, 21, 1.0f},
            SmoothCase{"NeighbourDiagonal", {{10, 20, 8}}, 9, 19, 1.0f},
            SmoothCase{"TwoAwayUntouched", {{10, 20, 8}}, 12, 20, 0.0f},
            SmoothCase{"AllEightNeighbours",
                       {{4, 4, 1},
                        {4, 6, 2},
                        {5, 5, 100},
                        {3, 5, 4},
                        {5, 6, 8},
                        {5, 4, 16},
                        {3, 6, 32},
                        {3, 4, 64},
                        {4, 5, 1000}},
                       4,
                       5,
                       227.0f / 8.0f},  // the 1000 in the cell itself is left out
            // Summed in double: in float the seven ones vanish beside 2^24.
            SmoothCase{"WiderPrecision",
                       {{7, 8, k2p24}, {7, 6, 1}, {8, 7, 1}, {6, 7, 1}, {8, 8, 1}, {8, 6, 1}, {6, 8, 1}, {6, 6, 1}},
                       7,
                       7,
                       static_cast<float>((16777216.0 + 7.0) * 0.125)},
            // Order above, below, right, left, then the diagonals: the one is lost beside 2^60 before
            // the cancelling term comes; summing row by row would keep it.
            SmoothCase{"WrittenOrder", {{30, 29, k2p60}, {31, 29, -k2p60}, {31, 30, 1}}, 30, 30, 0.0f},
            // Among the diagonals too: (x + 1, y + 1) comes before (x + 1, y - 1).
            SmoothCase{"DiagonalsInWrittenOrder", {{30, 31, k2p60}, {31, 29, -k2p60}, {31, 31, 1}}, 30, 30, 0.0f},
            SmoothCase{"EdgeNeverWritten", {{1, 5, 8}}, 0, 5, 0.0f}, SmoothCase{"NextToEdge", {{1, 5, 8}}, 2, 6, 1.0f},
            // The last cells of a row, where the vector kernels' last vector overlaps the one before.
            SmoothCase{"LastInteriorColumn", {{61, 30, 8}, {62, 29, 16}}, 62, 30, 3.0f},
            SmoothCase{"PastTheOverlap", {{61, 30, 8}, {62, 29, 16}}, 61, 30, 2.0f}),
        ::testing::ValuesIn(kBuiltVectorUnits)),
    [](const auto& smoothCase) {
      return std::string(std::get<0>(smoothCase.param).name) + "_" +
             VectorUnitCaseName({std::get<1>(smoothCase.param), 0});
    });

TEST_P(NoiseModel, SmoothExchangesTheReferencesAndLeavesTheNoisyFieldInScratch) {
  // The addresses are kept before the call, since field and scratch themselves change places in
  // it.
  RealGrid* const before = field;
  RealGrid* const target = scratch;
  before->At(10, 20) = 8.0f;
  Smooth();
  EXPECT_EQ(field, target);
  EXPECT_EQ(scratch, before);
  EXPECT_EQ(scratch->At(10, 20), 8.0f);
}

TEST_P(NoiseModel, SmoothingZerosGivesZeros) {
  Fill(*scratch, 5.0f);  // stale content of the target must not leak into the result
  // Smooth never writes the edge, so a 5 left there would come through the exchange into the new
  // field.
  for (int y = 0; y < kLatticeSide; ++y)
    for (int x = 0; x < kLatticeSide; ++x)
      if (IsEdge(x, y)) scratch->At(x, y) = 0.0f;
  Smooth();
  for (float cell : field->cells) ASSERT_EQ(cell, 0.0f);
}

TEST_P(NoiseModel, FirstStepCopiesTheFieldIntoTheAverage) {
  Step();
  // With a count of 0 the first field has weight 1 / (0 + 1) = 1, hence the exact comparison
  // below.
  EXPECT_EQ(averageCount, 1.0f);
  bool anyNonZero = false;
  for (int i = 0; i < kLatticeCells; ++i) {
    ASSERT_EQ(average->cells[i], field->cells[i]) << i;
    anyNonZero = anyNonZero || field->cells[i] != 0.0f;
  }
  // Guards against passing on two blocks that are both still zero.
  EXPECT_TRUE(anyNonZero);
}

TEST_P(NoiseModel, AverageIsTheMeanOfTheSmoothedFields) {
  constexpr int kSteps = 5;
  std::vector<double> sum(kLatticeCells, 0.0);
  for (int step = 0; step < kSteps; ++step) {
    Step();
    for (int i = 0; i < kLatticeCells; ++i) sum[static_cast<size_t>(i)] += field->cells[i];
  }
  EXPECT_EQ(averageCount, static_cast<float>(kSteps));
  for (int i = 0; i < kLatticeCells; ++i) {
    // The running average rounds to float at each step while the sum here is in double, so the two
    // agree only closely.
    ASSERT_NEAR(average->cells[i], sum[static_cast<size_t>(i)] / kSteps, 1e-4) << i;
  }
}

TEST_P(NoiseModel, EdgesStayZeroAfterManySteps) {
  // Smooth exchanges the blocks at every step, so a value that got onto the edge of either would
  // keep coming back. All three are checked.
  for (int step = 0; step < 300; ++step) Step();
  for (const RealGrid* grid : {field, scratch, average}) {
    for (int y = 0; y < kLatticeSide; ++y) {
      for (int x = 0; x < kLatticeSide; ++x) {
        if (IsEdge(x, y)) {
          ASSERT_EQ(grid->At(x, y), 0.0f) << x << "," << y;
        }
      }
    }
  }
  // The steps did change the interior, so the zero edges are not just an untouched model.
  EXPECT_NE(field->At(31, 31), 0.0f);
}

TEST_P(NoiseModel, CountStopsAtTwoToTheTwentyFourthAndKeepsFoldingIn) {
  // The largest count that adding one still reaches in float; the average itself starts at zero,
  // so the result is the field times its weight.
  averageCount = k2p24;
  Fill(*field, 33554432.0f);  // 2^25
  AccumulateAverage();
  EXPECT_EQ(averageCount, k2p24);
  // Weight 1 / (2^24 + 1), not 1 / 2^24 (which would give exactly 2).
  const float expected = static_cast<float>(33554432.0 / (16777216.0 + 1.0));
  // The expected value is the float just below 2, so the exact comparison can tell the two weights
  // apart.
  EXPECT_LT(expected, 2.0f);
  EXPECT_EQ(average->At(17, 40), expected);
  EXPECT_EQ(average->At(0, 0), expected);  // the edge takes part too (the field's edge is not zero here)
}

TEST_P(NoiseModel, CountGrowsByOneUpToTheLimit) {
  // Two below the limit: the calls give 2^24 - 1, then 2^24, then 2^24 again.
  averageCount = k2p24 - 2.0f;
  AccumulateAverage();
  EXPECT_EQ(averageCount, k2p24 - 1.0f);
  AccumulateAverage();
  EXPECT_EQ(averageCount, k2p24);
  AccumulateAverage();
  EXPECT_EQ(averageCount, k2p24);
}

// Averages whose quotient lies at or near a midpoint between 4-byte reals, where a product by the
// rounded reciprocal rounds the other way: the mean must still be the quotient rounded (every cell
// holds the case, so every lane position meets it). The last four are below 2^-126.
TEST_P(NoiseModel, MeanIsTheQuotientRoundedNextToARoundingBoundary) {
  struct MeanCase {
    float count, average, field;
  };
  const MeanCase cases[] = {
      {102.0f, 0x1.61e7ep-3f, -0x1.2cp-21f},   {196.0f, -0x1.976f44p-4f, -0x1.d8p-23f},
      {106.0f, 0x1.e7ff5ap-4f, 0x1.04p-22f},   {104.0f, 0x1.52f11cp+6f, 0x1.28p-13f},
      {153.0f, -0x1.b7b58ep-4f, -0x1.28p-21f}, {76.0f, 0x1.e0b0a8p-5f, 0x1.08p-24f},
      {104.0f, -0x1.dc455ap-7f, -0x1.04p-25f}, {106.0f, 0x1.9cd654p-1f, 0x1p-25f},
      {197.0f, 0x1.ef6p-138f, -0x1.8p-143f},   {195.0f, 0x1.e56p-138f, 0x1.e8p-144f},
      {195.0f, 0x1.b12p-138f, 0x1.18p-144f},   {97.0f, 0x1.682p-138f, -0x1.4p-146f},
  };
  for (const MeanCase& c : cases) {
    SCOPED_TRACE(c.count);
    const double sum = static_cast<double>(c.count) * c.average + c.field;
    const double divisor = c.count + 1.0;
    const float expected = static_cast<float>(sum / divisor);
    ASSERT_NE(static_cast<float>(sum * (1.0 / divisor)), expected) << "the case must round otherwise as a product";
    averageCount = c.count;
    Fill(*average, c.average);
    Fill(*field, c.field);
    AccumulateAverage();
    for (int i = 0; i < kLatticeCells; ++i) ASSERT_EQ(average->cells[i], expected) << i;
  }
}

// The running mean against the division cell by cell, for counts up to the limit (divisors with
// many bits, powers of two and their neighbours) and averages and fields of every size and sign,
// zeros of both signs among them: a unit that takes the quotient from the reciprocal must round
// each one as the division does.
TEST_P(NoiseModel, MeanEqualsTheDivisionForEveryCount) {
  const float counts[] = {0.0f,     1.0f,       2.0f,       3.0f,         6.0f,         7.0f, 100.0f,
                          12345.0f, 1048575.0f, 8388609.0f, k2p24 - 3.0f, k2p24 - 1.0f, k2p24};
  uint64_t seed = 0x9E3779B97F4A7C15ULL;
  const auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  // A real of 24 random bits, a random sign and a scale of 2^-40 .. 2^9, or a zero.
  const auto real = [&] {
    const uint64_t bits = next();
    if (bits % 61 == 0) return (bits >> 8) % 2 == 0 ? 0.0f : -0.0f;
    const float mantissa = static_cast<float>((bits >> 8) & 0xFFFFFF) / 16777216.0f + 0.5f;
    const float magnitude = std::ldexp(mantissa, static_cast<int>((bits >> 40) % 50) - 40);
    return (bits >> 63) != 0 ? -magnitude : magnitude;
  };
  for (const float count : counts) {
    SCOPED_TRACE(count);
    for (int round = 0; round < 4; ++round) {
      std::vector<float> expected(kLatticeCells);
      for (int i = 0; i < kLatticeCells; ++i) {
        average->cells[i] = real();
        field->cells[i] = round % 2 == 0 ? real() : average->cells[i] * 0.75f;
        const double sum = static_cast<double>(count) * average->cells[i] + field->cells[i];
        expected[static_cast<size_t>(i)] = static_cast<float>(sum / (count + 1.0));
      }
      averageCount = count;
      AccumulateAverage();
      ASSERT_EQ(std::memcmp(average->cells, expected.data(), sizeof average->cells), 0);
    }
  }
}

// Sixty steps on the unit and on the plain loops from the same seed: the three blocks and the
// lanes equal after every step, bit for bit.
TEST_P(NoiseModel, EveryStepEqualsThePlainLoops) {
  static RealGrid plain[3];
  static RealGrid onUnit[3];
  float plainCount = 0.0f;
  float unitCount = 0.0f;
  rt::DrawLaneState plainState = rt::DrawLanesFromSeed(77);
  rt::DrawLaneState unitState = plainState;
  const auto run = [](RealGrid(&grids)[3], float& count, rt::DrawLaneState& state, rt::VectorUnit unit) {
    *field = grids[0];
    *scratch = grids[1];
    *average = grids[2];
    averageCount = count;
    rt::drawLanes = state;
    SetNoiseUnit(unit);
    Step();
    grids[0] = *field;
    grids[1] = *scratch;
    grids[2] = *average;
    count = averageCount;
    state = rt::drawLanes;
  };
  for (RealGrid& grid : plain) Fill(grid, 0.0f);
  for (RealGrid& grid : onUnit) Fill(grid, 0.0f);
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    run(plain, plainCount, plainState, rt::VectorUnit::Plain);
    run(onUnit, unitCount, unitState, GetParam());
    ASSERT_TRUE(SameLanes(unitState, plainState));
    ASSERT_EQ(unitCount, plainCount);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(std::memcmp(&plain[k], &onUnit[k], sizeof(RealGrid)), 0) << "block " << k;
  }
}

INSTANTIATE_FOR_VECTOR_UNITS(NoiseModel);

}  // namespace

}  // namespace noise3d
