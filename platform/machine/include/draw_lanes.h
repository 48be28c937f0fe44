// draw_lanes.h - the lattice steps' draws: eight streams of a generator side by side, kept from
// step to step, in one layout that the plain loops and every vector unit compute alike, so that a
// run gives the same pictures on every machine and in the page. Header only: the kernels make
// their draws in registers inside their row loops.
//
// The generator is xorshift128+ (Vigna), one in each of the eight lanes: a step is three shifts,
// three exclusive ors and one add on two words, no multiply, which every unit (SSE2 and SIMD128
// included) has for 64-bit lanes. All but the lowest bit or two of each output pass the usual
// statistical batteries, and the draws take whole bytes of every output (./run rng-check feeds
// the programs' draw streams to dieharder); for visual noise that is more than enough.
//
// The layout: a block is the next output of each lane, 64 bytes, byte 8 l + b being byte b of lane
// l's output (low byte first). Each byte of a block is a store of eight bits taken from its low
// end: a group of 64 draws of k bits (k = 1 .. 8) is, for draw j, the next k bits of byte j, and
// takes a fresh block first when fewer than k bits are left. A step starts on a fresh block, and
// what its last block had left is not used. Draws in 16-bit lanes (wave's) take the block's 32
// 16-bit units (low byte first) the same way: a group of 32 draws of up to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rt {

inline constexpr std::size_t kDrawLanes = 8;
inline constexpr int kGroupDraws = 64;

// The version of this layout, which saved scripts and shared links carry: a run made under another
// one would replay differently.
inline constexpr int kDrawLayoutVersion = 2;

struct DrawLaneState {
  uint64_t a[kDrawLanes];
  uint64_t b[kDrawLanes];
};

// The lanes' state from a seed: splitmix64 spreads it over all sixteen words, none of the pairs 0.
constexpr DrawLaneState DrawLanesFromSeed(uint64_t seed) {
  DrawLaneState lanes{};
  uint64_t z = seed;
  const auto next = [&z] {
    z += 0x9E3779B97F4A7C15ULL;
    uint64_t x = z;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
  };
  for (std::size_t l = 0; l < kDrawLanes; ++l) {
    lanes.a[l] = next();
    lanes.b[l] = next();
    if ((lanes.a[l] | lanes.b[l]) == 0) lanes.b[l] = 1;
  }
  return lanes;
}

// The lanes of a program that never seeds (laplace, the wave programs): the same at every start.
inline constexpr uint64_t kInitialDrawSeed = 0x853C49E6748FEA9BULL;
inline DrawLaneState drawLanes = DrawLanesFromSeed(kInitialDrawSeed);

// The plain loops' DrawGroups<uint64_t>; each vector unit's kit holds its own (draw_groups.h).
#include "draw_groups.h"

// Reals: a block gives sixteen of 32 bits, u / 2^32 in [0, 1): real k is the high half of lane
// k's word for k < 8, the low half of lane k - 8's for k >= 8.
inline uint32_t RealBitsOfBlock(const uint64_t (&words)[kDrawLanes], int k) {
  const auto lane = static_cast<std::size_t>(k) % kDrawLanes;
  return static_cast<uint32_t>(lane == static_cast<std::size_t>(k) ? words[lane] >> 32 : words[lane]);
}
inline constexpr int kBlockReals = 2 * static_cast<int>(kDrawLanes);

// Draw j of a group taken by DrawGroups<uint64_t>.
inline uint8_t DrawOfGroup(const uint64_t (&group)[kDrawLanes], int j) {
  return static_cast<uint8_t>(group[static_cast<std::size_t>(j / 8)] >> (8 * (j % 8)));
}

}  // namespace rt
