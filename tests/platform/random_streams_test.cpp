// Draws in bulk on every vector unit this processor runs: word for word and draw for draw what the
// same draws one at a time give, and the generator's state left where they would leave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime.h"
#include "testing.h"
#include "vector_unit_cases.h"

namespace {

// Counts around the blocks of 1024 and 8192 draws the streams make at a time, and across several.
constexpr std::size_t kCounts[] = {0, 1, 255, 256, 257, 1023, 1024, 1025, 2048, 3000, 8191, 8192, 8193, 16389, 48001};
constexpr uint16_t kRanges[] = {1, 2, 3, 4, 8, 16, 32, 64, 100, 128, 255, 256};

// RandomFill as it is defined, one word at a time: a power of two 2^k gives the k-bit fields at the
// bottom of each byte of a word, then (where k divides 8) of the word shifted by k, 2k, ...; other
// ranges take one Random(n) each; n = 1 draws nothing.
std::vector<uint8_t> ReferenceFill(std::size_t count, uint16_t n) {
  std::vector<uint8_t> out(count, 0);
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  if (n == 1) return out;
  if ((1 << bits) != n) {
    for (uint8_t& v : out) v = static_cast<uint8_t>(rt::Random(n));
    return out;
  }
  const int shifts = 8 % bits == 0 ? 8 / bits : 1;
  for (std::size_t i = 0; i < count;) {
    const uint64_t word = rt::NextRandom64();
    for (int j = 0; j < shifts; ++j) {
      for (int byte = 0; byte < 8 && i < count; ++byte, ++i) {
        out[i] = static_cast<uint8_t>((word >> (bits * j + 8 * byte)) & ((1u << bits) - 1));
      }
    }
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

TEST_P(RandomStreamsTest, EachDrawIsTheNextRandomOfItsRange) {
  for (const uint64_t seed : {uint64_t{1}, uint64_t{99}}) {
    for (const uint16_t n : kRanges) {
      for (const std::size_t count : kCounts) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " n " << n << " count " << count);
        rt::SetRandomSeed(seed);
        std::vector<uint8_t> expected(count);
        for (uint8_t& v : expected) v = static_cast<uint8_t>(rt::Random(n));
        const uint64_t after = rt::randomState;
        rt::SetRandomSeed(seed);
        std::vector<uint8_t> drawn(count + 1, 0xAB);
        rt::RandomEach(drawn.data(), count, n);
        ASSERT_EQ(rt::randomState, after);
        ASSERT_EQ(drawn.back(), 0xAB) << "wrote past the end";
        drawn.pop_back();
        ASSERT_EQ(drawn, expected);
      }
    }
  }
}

TEST_P(RandomStreamsTest, FillGivesTheBitFieldsOfTheNextWords) {
  for (const uint16_t n : kRanges) {
    for (const std::size_t count : kCounts) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " count " << count);
      rt::SetRandomSeed(5);
      const std::vector<uint8_t> expected = ReferenceFill(count, n);
      const uint64_t after = rt::randomState;
      rt::SetRandomSeed(5);
      std::vector<uint8_t> drawn(count + 1, 0xAB);
      rt::RandomFill(drawn.data(), count, n);
      ASSERT_EQ(rt::randomState, after);
      ASSERT_EQ(drawn.back(), 0xAB) << "wrote past the end";
      drawn.pop_back();
      ASSERT_EQ(drawn, expected);
    }
  }
}

TEST_P(RandomStreamsTest, FillFromWordsTakesTheWordsItSaysAndGivesWhatFillGives) {
  for (const uint16_t n : kRanges) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{63}, std::size_t{318}, std::size_t{1000}}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " count " << count);
      rt::SetRandomSeed(8);
      const std::vector<uint8_t> expected = ReferenceFill(count, n);
      rt::SetRandomSeed(8);
      const std::size_t wordCount = rt::RandomFillWords(count, n);
      std::vector<uint64_t> words(wordCount + 1);
      for (uint64_t& w : words) w = rt::NextRandom64();
      std::vector<uint8_t> drawn(count);
      EXPECT_EQ(rt::FillFromWords(words.data(), drawn.data(), count, n), wordCount);
      EXPECT_EQ(drawn, expected);
    }
  }
}

// Takes of these sizes in turn, ending the run after each list.
struct TakeCase {
  std::size_t expected;
  std::vector<std::size_t> takes;
};

TEST_P(RandomStreamsTest, ARunOfWordsIsTheNextWordsInOrderAndEndsWhereTheyEnd) {
  const TakeCase cases[] = {
      {0, {}},
      {10, {3, 7}},
      {3000, {}},                          // begun, nothing taken: the state stays
      {3000, {1}},                         // one word of a whole block
      {5000, {5, 1024, 1, 700, 1000, 3}},  // takes across block ends, a whole block at once
      {1024, {1024}},                      // exactly one block
      {2048, {1024, 1024}},                // exactly two
      {9000, std::vector<std::size_t>(90, 100)},
      {100, {1024, 1024, 5}},  // more than announced
  };
  for (const TakeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "expected " << c.expected << ", " << c.takes.size() << " takes");
    rt::SetRandomSeed(21);
    std::vector<uint64_t> expected;
    for (const std::size_t take : c.takes) {
      for (std::size_t k = 0; k < take; ++k) expected.push_back(rt::NextRandom64());
    }
    const uint64_t after = rt::randomState;
    rt::SetRandomSeed(21);
    std::vector<uint64_t> taken;
    rt::BeginRandomWords(c.expected);
    for (const std::size_t take : c.takes) {
      const uint64_t* words = rt::TakeRandomWords(take);
      taken.insert(taken.end(), words, words + take);
    }
    rt::EndRandomWords();
    EXPECT_EQ(rt::randomState, after);
    EXPECT_EQ(taken, expected);
    // The next draw carries on from there.
    const uint64_t next = rt::NextRandom64();
    rt::randomState = after;
    EXPECT_EQ(next, rt::NextRandom64());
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
