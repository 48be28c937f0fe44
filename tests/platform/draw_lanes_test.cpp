// The lanes' draws: the layout as it is written down, what a seed does to them, and that they
// are uniform and neighbouring cells' draws uncorrelated. Fixed seeds: the bounds are many
// standard deviations wide, so they hold for any seed and never flake.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "draw_lanes.h"
#include "draw_reference.h"

namespace {

TEST(DrawLanes, GroupsAndBlocksFollowTheLayoutInAnyMixOfWidths) {
  rt::drawLanes = rt::DrawLanesFromSeed(3);
  ReferenceDraws reference;
  rt::DrawGroups<uint64_t> draws;
  // Widths that share a block, fill one exactly, leave bits over, and reals between them.
  const int widths[] = {2, 2, 2, 2, 1, 6, 3, 3, 3, 8, 5, 4, 0, 7, 1, 2, 0, 0, 6, 2};
  for (int step = 0; step < 50; ++step) {
    for (const int bits : widths) {
      SCOPED_TRACE(::testing::Message() << "step " << step << " bits " << bits);
      uint64_t group[rt::kDrawLanes];
      if (bits == 0) {
        double expected[16];
        reference.Reals(expected);
        draws.TakeBlock(group);
        for (int k = 0; k < rt::kBlockReals; ++k) {
          ASSERT_EQ(rt::RealBitsOfBlock(group, k) / 4294967296.0, expected[k]) << k;
        }
        continue;
      }
      uint8_t expected[64];
      reference.Group(bits, expected);
      switch (bits) {
        case 1:
          draws.Take<1>(group);
          break;
        case 2:
          draws.Take<2>(group);
          break;
        case 3:
          draws.Take<3>(group);
          break;
        case 4:
          draws.Take<4>(group);
          break;
        case 5:
          draws.Take<5>(group);
          break;
        case 6:
          draws.Take<6>(group);
          break;
        case 7:
          draws.Take<7>(group);
          break;
        default:
          draws.Take<8>(group);
          break;
      }
      for (int j = 0; j < rt::kGroupDraws; ++j) ASSERT_EQ(rt::DrawOfGroup(group, j), expected[j]) << j;
    }
  }
  draws.Save();
  EXPECT_TRUE(SameLanes(rt::drawLanes, reference.Lanes()));
}

TEST(DrawLanes, SeedsGiveDistinctLanesAndTheSameSeedTheSame) {
  const rt::DrawLaneState a = rt::DrawLanesFromSeed(1);
  EXPECT_TRUE(SameLanes(a, rt::DrawLanesFromSeed(1)));
  EXPECT_FALSE(SameLanes(a, rt::DrawLanesFromSeed(2)));
  for (std::size_t l = 0; l < rt::kDrawLanes; ++l) {
    for (std::size_t m = 0; m < l; ++m) EXPECT_NE(a.a[l], a.a[m]) << "lanes " << l << ", " << m << " start alike";
    EXPECT_NE(a.a[l] | a.b[l], 0u) << "xorshift128+ must never hold 0";
  }
}

// Pearson's correlation of the pairs.
double Correlation(const std::vector<std::array<double, 2>>& pairs) {
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (const auto& [x, y] : pairs) {
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  const auto n = static_cast<double>(pairs.size());
  return (sxy / n - sx / n * sy / n) / std::sqrt((sxx / n - sx / n * sx / n) * (syy / n - sy / n * sy / n));
}

// As the programs take them: laplace's 2-bit draws in full-screen steps (rows of five groups), and
// wave320's 6-bit groups of r1 (1 bit) and r2 (5 bits). Each value's count within 2 % of its
// share, and the draws of cells side by side and of the same cell one row down uncorrelated.
struct UseCase {
  const char* name;
  int bits;
  int fieldBits;  // the low field counted and correlated (r1, r2 taken apart for wave)
  int fieldShift;
};

class DrawUse : public ::testing::TestWithParam<UseCase> {};

TEST_P(DrawUse, EveryValueComesAsOftenAndNeighboursAreUncorrelated) {
  const UseCase& c = GetParam();
  constexpr int kRowGroups = 5;
  constexpr int kSteps = 200;
  rt::drawLanes = rt::DrawLanesFromSeed(11);
  std::vector<long> counts(std::size_t{1} << c.fieldBits, 0);
  std::vector<std::array<double, 2>> along;
  std::vector<std::array<double, 2>> down;
  for (int step = 0; step < kSteps; ++step) {
    ReferenceDraws draws;  // each step starts on a fresh block
    std::vector<uint8_t> row(64 * kRowGroups);
    std::vector<uint8_t> above;
    for (int y = 0; y < 198; ++y) {
      for (int g = 0; g < kRowGroups; ++g) {
        uint8_t group[64];
        draws.Group(c.bits, group);
        for (int j = 0; j < 64; ++j) {
          row[static_cast<std::size_t>(64 * g + j)] =
              static_cast<uint8_t>((group[j] >> c.fieldShift) & ((1 << c.fieldBits) - 1));
        }
      }
      for (std::size_t k = 0; k < row.size(); ++k) {
        ++counts[row[k]];
        if (k + 1 < row.size()) along.push_back({double(row[k]), double(row[k + 1])});
        if (!above.empty()) down.push_back({double(above[k]), double(row[k])});
      }
      above = row;
    }
    rt::drawLanes = draws.Lanes();
  }
  const double share = double(kSteps) * 198 * 64 * kRowGroups / double(counts.size());
  for (std::size_t v = 0; v < counts.size(); ++v) EXPECT_NEAR(double(counts[v]), share, 0.02 * share) << "value " << v;
  // About 6 million pairs: a standard deviation of 0.0004.
  EXPECT_LT(std::abs(Correlation(along)), 0.005) << "cells side by side";
  EXPECT_LT(std::abs(Correlation(down)), 0.005) << "cells one row apart";
}

INSTANTIATE_TEST_SUITE_P(Programs, DrawUse,
                         ::testing::Values(UseCase{"laplace", 2, 2, 0}, UseCase{"waveR1", 6, 1, 0},
                                           UseCase{"waveR2", 6, 5, 1}),
                         [](const ::testing::TestParamInfo<UseCase>& use) { return std::string(use.param.name); });

TEST(DrawLanes, RealsAreUniformAndNeighboursUncorrelated) {
  rt::drawLanes = rt::DrawLanesFromSeed(5);
  std::vector<std::array<double, 2>> along;
  std::vector<std::array<double, 2>> down;
  std::array<long, 16> bins{};
  ReferenceDraws draws;
  std::vector<double> above;
  for (int row = 0; row < 20000; ++row) {
    std::vector<double> cells;
    for (int chunk = 0; chunk < 4; ++chunk) {
      double block[16];
      draws.Reals(block);
      for (int k = 0; k < 16 && cells.size() < 62; ++k) cells.push_back(block[k]);
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
      ++bins[static_cast<std::size_t>(cells[k] * 16)];
      if (k + 1 < cells.size()) along.push_back({cells[k], cells[k + 1]});
      if (!above.empty()) down.push_back({above[k], cells[k]});
    }
    above = cells;
  }
  const double share = 20000.0 * 62 / 16;
  for (std::size_t b = 0; b < bins.size(); ++b) EXPECT_NEAR(double(bins[b]), share, 0.03 * share) << "sixteenth " << b;
  EXPECT_LT(std::abs(Correlation(along)), 0.005);
  EXPECT_LT(std::abs(Correlation(down)), 0.005);
}

}  // namespace
