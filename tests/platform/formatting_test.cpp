// Number formatting, real conversions and the random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>
#include <string>

#include "draw_lanes.h"
#include "machine_internal.h"
#include "runtime.h"
#include "testing.h"

namespace {

// One row of the table: the number, the smallest field it may fill, and the exact text. The width
// is a lower limit only, so 7 in width 3 gets two spaces in front while 1234 in width 3 stays four
// characters long.
struct IntCase {
  int64_t value;
  int width;
  const char* text;
};

// INT64_MIN is in the table because it has no positive counterpart in int64_t: a formatter that
// simply negated the value before taking its digits would overflow there.
TEST(FormatInt, RightAlignsAndNeverCuts) {
  const IntCase cases[] = {
      {0, 0, "0"},
      {42, 0, "42"},
      {-42, 0, "-42"},
      {7, 3, "  7"},
      {-7, 3, " -7"},
      {1234, 3, "1234"},
      {-100, 3, "-100"},
      {65535, 6, " 65535"},
      {-12345, 6, "-12345"},
      {1234567, 6, "1234567"},
      {5, 10, "         5"},
      {2147483647, 10, "2147483647"},
      {-2147483648LL, 10, "-2147483648"},
      {INT64_MIN, 0, "-9223372036854775808"},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(rt::FormatInt(c.value, c.width).view(), c.text) << c.value << " width " << c.width;
  }
}

// The width counts the whole text, sign and point included: 3.14159 with two decimals is "3.14",
// four characters, so width 5 puts one space in front.
struct RealCase {
  double value;
  int width;
  int decimals;
  const char* text;
};

// Rounding can carry into the whole part (2.999 gives 3.00), and the padding is worked out from
// the rounded text.
TEST(FormatReal, FixedDecimalsRoundedRightAligned) {
  const RealCase cases[] = {
      {3.14159, 5, 2, " 3.14"},
      {-3.14159, 6, 2, " -3.14"},
      {2.999, 5, 2, " 3.00"},
      {-2.999, 5, 2, "-3.00"},
      {0.0, 5, 2, " 0.00"},
      {-0.0, 0, 2, "0.00"},      // negative zero prints plainly
      {-0.001, 6, 2, " -0.00"},  // a negative value rounding to zero keeps its sign
      {1.005, 0, 2, "1.00"},     // 1.005 is just below in binary: correctly rounded down
      {0.125, 0, 2, "0.12"},     // an exact half goes to the even digit
      {12.0, 10, 2, "     12.00"},
      {-1234.5678, 10, 2, "  -1234.57"},
      {123456.789, 5, 2, "123456.79"},  // wider than the field: not cut
      {2.5, 0, 0, "2"},
      {99.5, 3, 1, "99.5"},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(rt::FormatReal(c.value, c.width, c.decimals).view(), c.text)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

// Values where the two conversions part: 3.5 rounds to 4 but truncates to 3, and -2.6 rounds to -3
// but truncates to -2.
TEST(RealConversions, RoundHalvesToEvenTruncTowardsZero) {
  const struct {
    double x;
    int64_t round;
    int64_t trunc;
  } cases[] = {
      {0.5, 0, 0},    {1.5, 2, 1},    {2.5, 2, 2},    {3.5, 4, 3}, {-0.5, 0, 0},   {-1.5, -2, -1},
      {-2.5, -2, -2}, {2.4999, 2, 2}, {-2.6, -3, -2}, {2.9, 3, 2}, {-2.9, -3, -2}, {63.0, 63, 63},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::Round(c.x), c.round) << c.x;
    EXPECT_EQ(rt::Trunc(c.x), c.trunc) << c.x;
  }
}

TEST(RealConversions, IntAndFracKeepTheSign) {
  // These values are all exact in binary, so the sum can be compared with == and needs no
  // tolerance.
  for (const double x : {2.75, -2.75, 0.25, -0.25, 5.0, -5.0}) {
    EXPECT_EQ(rt::Int(x) + rt::Frac(x), x);
    EXPECT_FALSE(rt::Frac(x) > 0 && x < 0) << x;
    EXPECT_FALSE(rt::Frac(x) < 0 && x > 0) << x;
  }
  // The loop above would also accept a whole part of 0 with all of x as the fraction; these two
  // lines pin the actual split.
  EXPECT_EQ(rt::Int(-2.75), -2.0);
  EXPECT_EQ(rt::Frac(-2.75), -0.75);
}

TEST(Random, IntegersCoverTheirRangeAndRealsStayBelowOne) {
  // Starting from the fixed state makes every run draw the same numbers, so the statistical limits
  // below cannot fail now and then.
  platform::StartHeadlessForTest();
  for (const uint16_t n : std::initializer_list<uint16_t>{1, 2, 4, 64, 65535}) {
    uint16_t highest = 0;
    for (int i = 0; i < 4000; ++i) {
      const uint16_t r = rt::Random(n);
      ASSERT_LT(r, n);
      highest = std::max(highest, r);
    }
    // In 4000 draws the top value is practically certain to turn up for n up to 64. For 65535 it
    // would be hit in only about one run in sixteen, so there only the upper bound is tested.
    if (n <= 64) {
      EXPECT_EQ(highest, n - 1) << "n = " << n;
    }
  }
  int seen[4] = {};
  for (int i = 0; i < 4000; ++i) {
    ++seen[rt::Random(4)];
  }
  for (const int count : seen) {
    EXPECT_GT(count, 800);  // uniform enough: each of four near 1000
  }
  // Each extreme starts at the opposite end of the range, so the first draw replaces both.
  double lowest = 1.0;
  double highest = 0.0;
  for (int i = 0; i < 100000; ++i) {
    const double r = rt::RandomReal();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  // About 100 of the 100000 draws should fall in each of these outer thousandths.
  EXPECT_LT(lowest, 0.001);
  EXPECT_GT(highest, 0.999);
}

TEST(Random, SeedsRepeatAndTheTestMachineStartsAtTheFixedState) {
  platform::StartHeadlessForTest();
  EXPECT_EQ(rt::randomState, rt::kInitialRandomState);
  rt::SetRandomSeed(7);
  const uint32_t first = rt::NextRandom32();
  rt::SetRandomSeed(7);
  EXPECT_EQ(rt::NextRandom32(), first);
  rt::SetRandomSeed(8);
  EXPECT_NE(rt::NextRandom32(), first);
  rt::SetRandomSeed(0);  // a zero seed must not stall the generator
  EXPECT_NE(rt::NextRandom32(), rt::NextRandom32());
}

constexpr rt::DrawLaneState kInitialLanes = rt::DrawLanesFromSeed(rt::kInitialDrawSeed);

// A seed sets the lanes of the lattice steps' draws as well as the serial generator, and a fresh
// start gives both their fixed initial states (laplace and the wave programs never seed).
TEST(Random, ASeedSetsTheLanesAndAStartTheirInitialState) {
  platform::StartHeadlessForTest();
  EXPECT_EQ(std::memcmp(&rt::drawLanes, &kInitialLanes, sizeof kInitialLanes), 0);
  rt::SetRandomSeed(3);
  const rt::DrawLaneState three = rt::drawLanes;
  EXPECT_NE(std::memcmp(&three, &kInitialLanes, sizeof three), 0);
  rt::SetRandomSeed(4);
  EXPECT_NE(std::memcmp(&rt::drawLanes, &three, sizeof three), 0);
  rt::SetRandomSeed(3);
  EXPECT_EQ(std::memcmp(&rt::drawLanes, &three, sizeof three), 0);
  platform::StartHeadlessForTest();
  EXPECT_EQ(std::memcmp(&rt::drawLanes, &kInitialLanes, sizeof kInitialLanes), 0);
}

TEST(Random, RandomizeUsesTheSeedOptionOrTheClock) {
  platform::StartHeadlessForTest();
  rt::Randomize();
  EXPECT_NE(rt::randomState, rt::kInitialRandomState);

  // From here Randomize must give the same state each time, even after a draw in between, and the
  // same one as SetRandomSeed with that number.
  rt::internal::SetSeedOption(12345);
  rt::Randomize();
  const uint64_t seeded = rt::randomState;
  rt::Random(10);
  rt::Randomize();
  EXPECT_EQ(rt::randomState, seeded);
  rt::SetRandomSeed(12345);
  EXPECT_EQ(rt::randomState, seeded);
  // The generator's state is global, so it is put back to the fixed state at the end.
  platform::StartHeadlessForTest();
}

}  // namespace

// Batch draws: every value of 0..n-1 about equally often, nothing else, nothing past the end, and
// the same stream for the same seed. Counts not a multiple of the draws per word test the tail.
TEST(Random, BatchDrawsAreUniformAndStayInsideTheirBuffer) {
  platform::StartHeadlessForTest();
  constexpr std::size_t kCount = 48001;
  static uint8_t buffer[kCount + 16];
  for (const uint16_t n : std::initializer_list<uint16_t>{1, 2, 3, 4, 8, 16, 32, 64, 100, 128, 256}) {
    // 0xAB is 171, so for n up to 128 a byte inside the count that was left unwritten also fails
    // the range test below.
    std::fill(std::begin(buffer), std::end(buffer), uint8_t{0xAB});
    rt::RandomFill(buffer, kCount, n);
    std::vector<int> seen(n, 0);
    for (std::size_t i = 0; i < kCount; ++i) {
      ASSERT_LT(buffer[i], n) << "n = " << n << " at " << i;
      ++seen[buffer[i]];
    }
    for (std::size_t i = kCount; i < std::size(buffer); ++i) {
      ASSERT_EQ(buffer[i], 0xAB) << "wrote past the end for n = " << n;
    }
    const double expected = static_cast<double>(kCount) / n;
    for (size_t value = 0; value < n; ++value) {
      // The spread of a count is at most the square root of its expected value, so this allows six
      // standard deviations. For n = 4 that is 12000 give or take about 658.
      EXPECT_NEAR(seen[value], expected, 6 * std::sqrt(expected) + 1) << "n = " << n << " value " << value;
    }
  }
  uint8_t first[37];
  uint8_t second[37];
  rt::SetRandomSeed(11);
  rt::RandomFill(first, std::size(first), 4);
  rt::SetRandomSeed(11);
  rt::RandomFill(second, std::size(second), 4);
  EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(second)));
}
