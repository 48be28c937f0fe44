// draw_streams - writes one program's draws to standard output as raw bytes, as its kernels take
// them from the lanes step after step, for ./run rng-check to feed to dieharder:
//   laplace   the 2-bit draws of full-screen steps (198 rows of five groups, every cell a draw)
//   wave4     wave320's 4-neighbour random step at the default divisor 32: r1 and r2, 6 bits a cell
//   wave8     the same with 8 neighbours: 7 bits a cell
//   noise3d   the 32-bit reals of the model's steps (62 rows of 62 cells)
// Each draw's bits are packed one after the other, low bits first. Runs until the reader stops.
#include <cstdint>
#include <cstdio>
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

using Groups = rt::DrawGroups<uint64_t>;

// One step's groups of kBits draws: `groups` of them, each a fresh DrawGroups run as a step is.
template <int kBits>
bool Step(BitSink& sink, int groups) {
  Groups draws;
  uint64_t group[rt::kDrawLanes];
  for (int g = 0; g < groups; ++g) {
    draws.Take<kBits>(group);
    for (int j = 0; j < rt::kGroupDraws; ++j) {
      if (!sink.Put(rt::DrawOfGroup(group, j), kBits)) return false;
    }
  }
  draws.Save();
  return true;
}

bool NoiseStep(BitSink& sink) {
  Groups draws;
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
  static BitSink sink;
  bool (*step)(BitSink&) = nullptr;
  if (stream == "laplace") {
    step = [](BitSink& s) { return Step<2>(s, 198 * 5); };
  } else if (stream == "wave4") {
    step = [](BitSink& s) { return Step<6>(s, 198 * 5); };
  } else if (stream == "wave8") {
    step = [](BitSink& s) { return Step<7>(s, 198 * 5); };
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
