// draw_streams - writes one program's draws to standard output as raw bytes, as its kernels take
// them from the lanes step after step, for ./run rng-check to feed to dieharder:
//   laplace   the 2-bit draws of full-screen steps (198 rows of five groups, every cell a draw)
//   wave4     wave320's 4-neighbour random step at the default divisor 32: r1 and r2 from 16-bit
//             units, 6 bits a cell (198 lines of ten chunks of 32 cells)
//   wave8     the same with 8 neighbours: 7 bits a cell
//   noise3d   the 32-bit reals of the model's steps (62 rows of 62 cells)
// Each draw's bits are packed one after the other, low bits first. Runs until the reader stops.
// A second argument N starts the lanes from seed N instead of the programs' fixed initial state.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "draw_lanes.h"

namespace {

// Bits packed into bytes and written out in blocks; false once the reader has gone.
class BitSink {
 public:
  bool Put(uint32_t value, int bits) {
    for (int b = 0; b < bits; ++b) {
      byte_ |= static_cast<uint8_t>(((value >> b) & 1u) << filled_);
      if (++filled_ == 8) {
        buffer_[used_++] = byte_;
        byte_ = 0;
        filled_ = 0;
        if (used_ == sizeof buffer_ && !Flush()) return false;
      }
    }
    return true;
  }

 private:
  bool Flush() {
    const bool written = std::fwrite(buffer_, 1, used_, stdout) == used_;
    used_ = 0;
    return written;
  }
  uint8_t buffer_[1 << 16] = {};
  std::size_t used_ = 0;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

// One step's `groups` groups of kBits draws in units of kUnitBits, from a fresh DrawGroups run as a
// step is.
template <int kBits, int kUnitBits>
bool Step(BitSink& sink, int groups) {
  rt::DrawGroups<uint64_t, kUnitBits> draws;
  uint64_t group[rt::kDrawLanes];
  constexpr int kUnits = 512 / kUnitBits;
  for (int g = 0; g < groups; ++g) {
    draws.template Take<kBits>(group);
    for (int j = 0; j < kUnits; ++j) {
      const uint64_t word = group[j / (64 / kUnitBits)];
      if (!sink.Put(static_cast<uint32_t>(word >> (kUnitBits * (j % (64 / kUnitBits)))), kBits)) return false;
    }
  }
  draws.Save();
  return true;
}

bool NoiseStep(BitSink& sink) {
  rt::DrawGroups<uint64_t> draws;
  uint64_t words[rt::kDrawLanes];
  for (int row = 0; row < 62; ++row) {
    for (int chunk = 0; chunk < 4; ++chunk) {
      draws.TakeBlock(words);
      for (int k = 0; k < rt::kBlockReals && 16 * chunk + k < 62; ++k) {
        if (!sink.Put(rt::RealBitsOfBlock(words, k), 32)) return false;
      }
    }
  }
  draws.Save();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view stream = argc > 1 ? argv[1] : "";
  if (argc > 2) rt::drawLanes = rt::DrawLanesFromSeed(std::strtoull(argv[2], nullptr, 10));
  static BitSink sink;
  bool (*step)(BitSink&) = nullptr;
  if (stream == "laplace") {
    step = [](BitSink& s) { return Step<2, 8>(s, 198 * 5); };
  } else if (stream == "wave4") {
    step = [](BitSink& s) { return Step<6, 16>(s, 198 * 10); };
  } else if (stream == "wave8") {
    step = [](BitSink& s) { return Step<7, 16>(s, 198 * 10); };
  } else if (stream == "noise3d") {
    step = NoiseStep;
  } else {
    std::fprintf(stderr, "draw_streams: laplace, wave4, wave8 or noise3d\n");
    return 2;
  }
  while (step(sink)) {
  }
  return 0;
}
