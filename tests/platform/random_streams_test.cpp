// Draws in bulk under every vector unit the run may choose: RandomFill gives the lanes' groups in
// their layout (draw_reference.h), whatever the unit, and the serial draws where n is no power of
// two; nothing past the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw_reference.h"
#include "runtime.h"
#include "testing.h"
#include "vector_unit_cases.h"

namespace {

// Counts around a group of 64 draws and across several blocks.
constexpr std::size_t kCounts[] = {0, 1, 63, 64, 65, 255, 256, 257, 1023, 3968, 48001};
constexpr uint16_t kRanges[] = {1, 2, 3, 4, 8, 16, 32, 64, 100, 128, 255, 256};

// RandomFill as it is defined: for n = 2^k a group of k-bit draws for each 64 elements, from a
// fresh block; other n one Random(n) each; n = 1 draws nothing.
std::vector<uint8_t> ReferenceFill(std::size_t count, uint16_t n, ReferenceDraws& draws) {
  std::vector<uint8_t> out(count, 0);
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  if (n == 1) return out;
  if ((1 << bits) != n) {
    for (uint8_t& v : out) v = static_cast<uint8_t>(rt::Random(n));
    return out;
  }
  for (std::size_t i = 0; i < count; i += 64) {
    uint8_t group[64];
    draws.Group(bits, group);
    std::copy_n(group, std::min<std::size_t>(64, count - i), out.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return out;
}

class RandomStreamsTest : public ::testing::TestWithParam<rt::VectorUnit> {
 protected:
  void SetUp() override {
    platform::StartHeadlessForTest();
    SKIP_UNLESS_VECTOR_UNIT_RUNS(GetParam());
    rt::SetRandomUnit(GetParam());
    ASSERT_EQ(rt::RandomUnit(), GetParam());
  }
  void TearDown() override { rt::SetRandomUnit(rt::WidestVectorUnit()); }
};

TEST_P(RandomStreamsTest, FillGivesTheLanesGroupsOrTheSerialDraws) {
  for (const uint64_t seed : {uint64_t{5}, uint64_t{99}}) {
    for (const uint16_t n : kRanges) {
      for (const std::size_t count : kCounts) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " n " << n << " count " << count);
        rt::SetRandomSeed(seed);
        ReferenceDraws draws;
        const std::vector<uint8_t> expected = ReferenceFill(count, n, draws);
        const uint64_t after = rt::randomState;
        rt::SetRandomSeed(seed);
        std::vector<uint8_t> drawn(count + 1, 0xAB);
        rt::RandomFill(drawn.data(), count, n);
        ASSERT_EQ(rt::randomState, after);
        ASSERT_TRUE(SameLanes(rt::drawLanes, draws.Lanes()));
        ASSERT_EQ(drawn.back(), 0xAB) << "wrote past the end";
        drawn.pop_back();
        ASSERT_EQ(drawn, expected);
      }
    }
  }
}

INSTANTIATE_FOR_VECTOR_UNITS(RandomStreamsTest);

TEST(VectorUnits, PlainAlwaysRunsAndTheWidestRunsAndIsTheStartingUnit) {
  platform::StartHeadlessForTest();
  EXPECT_TRUE(rt::VectorUnitRuns(rt::VectorUnit::Plain));
  EXPECT_TRUE(rt::VectorUnitRuns(rt::WidestVectorUnit()));
  EXPECT_EQ(rt::RandomUnit(), rt::WidestVectorUnit());
#if defined(__x86_64__)
  EXPECT_TRUE(rt::VectorUnitRuns(rt::VectorUnit::Sse2));
  EXPECT_FALSE(rt::VectorUnitRuns(rt::VectorUnit::Simd128));
#endif
  // A unit that does not run falls back to one draw at a time.
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    rt::SetRandomUnit(unit);
    EXPECT_EQ(rt::RandomUnit(), rt::VectorUnitRuns(unit) ? unit : rt::VectorUnit::Plain);
  }
  platform::StartHeadlessForTest();
  EXPECT_EQ(rt::RandomUnit(), rt::WidestVectorUnit());
}

}  // namespace
