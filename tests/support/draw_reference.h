// draw_reference.h - the lattice steps' draws as their layout is written down, one lane and one
// byte at a time, written apart from draw_lanes.h so that the kernels' tests compare with it and
// not with the code under test.
#pragma once

#include <cstdint>
#include <cstring>

#include "draw_lanes.h"

class ReferenceDraws {
 public:
  // From the lanes' present state, or from `lanes`, on a fresh block as a step starts; Lanes() is
  // where the draws so far leave them.
  ReferenceDraws() : lanes_(rt::drawLanes) {}
  explicit ReferenceDraws(const rt::DrawLaneState& lanes) : lanes_(lanes) {}
  const rt::DrawLaneState& Lanes() const { return lanes_; }

  // The next block: byte 8 l + b is byte b of lane l's next xorshift128+ output.
  void NextBlock() {
    for (int l = 0; l < 8; ++l) {
      uint64_t s1 = lanes_.a[l];
      const uint64_t s0 = lanes_.b[l];
      lanes_.a[l] = s0;
      s1 ^= s1 << 23;
      lanes_.b[l] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
      const uint64_t out = lanes_.b[l] + s0;
      for (int b = 0; b < 8; ++b) block_[8 * l + b] = static_cast<uint8_t>(out >> (8 * b));
      words_[l] = out;
    }
    used_ = 0;
  }
  // The next group of 64 draws of `bits` bits: the next bits of each byte of the block.
  void Group(int bits, uint8_t (&out)[64]) {
    if (used_ + bits > 8) NextBlock();
    for (int j = 0; j < 64; ++j) out[j] = static_cast<uint8_t>((unsigned{block_[j]} >> used_) & ((1u << bits) - 1));
    used_ += bits;
  }
  // The next group of 32 draws of `bits` bits in 16-bit units: the next bits of each unit (low
  // byte first) of the block.
  void Group16(int bits, uint16_t (&out)[32]) {
    if (used_ + bits > 16) NextBlock();
    for (int j = 0; j < 32; ++j) {
      const auto unit = static_cast<unsigned>(block_[2 * j] | block_[2 * j + 1] << 8);
      out[j] = static_cast<uint16_t>((unit >> used_) & ((1u << bits) - 1));
    }
    used_ += bits;
  }
  // The next block's sixteen reals: the high halves of the lanes' words, then the low halves.
  void Reals(double (&out)[16]) {
    NextBlock();
    used_ = kFresh;
    for (int k = 0; k < 16; ++k) {
      const uint64_t w = words_[k % 8];
      const auto u = static_cast<uint32_t>(k < 8 ? w >> 32 : w & 0xFFFFFFFFu);
      out[k] = u / 4294967296.0;
    }
  }

 private:
  rt::DrawLaneState lanes_;
  uint8_t block_[64] = {};
  uint64_t words_[8] = {};
  static constexpr int kFresh = 99;  // more than any unit holds: the next group takes a new block
  int used_ = kFresh;                // a step starts on a fresh block
};

inline bool SameLanes(const rt::DrawLaneState& a, const rt::DrawLaneState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
