// The generator's seeding, and its draws in bulk from the lanes of draw_lanes.h.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "draw_lanes.h"
#include "machine_internal.h"
#include "runtime.h"

namespace rt {
namespace {

// xorshift must never hold 0; splitmix64 spreads neighbouring seeds over the whole state.
uint64_t StateFromSeed(uint64_t seed) {
  // The added constant matters for seed 0, which the mixing steps below would otherwise leave at
  // 0.
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  // A zero state would stay zero through every xorshift step, so it gives way to the fixed initial
  // state.
  return z != 0 ? z : kInitialRandomState;
}

std::optional<uint64_t> seedOption;
std::optional<uint64_t> lastSeed;

}  // namespace

void Randomize() {
  // With a seed option each call restarts the same sequence, even in the middle of a run.
  if (seedOption) {
    SetRandomSeed(*seedOption);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SetRandomSeed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void SetRandomSeed(uint64_t seed) {
  // Both generators start from the one seed, so a run can be repeated from LastSeed alone.
  randomState = StateFromSeed(seed);
  drawLanes = DrawLanesFromSeed(seed);
  lastSeed = seed;
}

// ---- Draws in bulk ----------------------------------------------------------------------------

namespace {

VectorUnit randomUnit = VectorUnit::Plain;

// RandomFill's draws of kBits bits: a group of 64 bytes a time, the last perhaps partly used.
template <int kBits>
void FillFromLanes(uint8_t* out, std::size_t count) {
  DrawGroups<uint64_t> draws;
  uint64_t group[kDrawLanes];
  for (std::size_t done = 0; done < count; done += kGroupDraws) {
    draws.Take<kBits>(group);
    // For 100 draws the first group gives 64 bytes and the second 36; its other 28 draws are
    // dropped, not kept for the next call.
    std::memcpy(out + done, group, std::min<std::size_t>(kGroupDraws, count - done));
  }
  draws.Save();
}

}  // namespace

void SetRandomUnit(VectorUnit unit) { randomUnit = VectorUnitRuns(unit) ? unit : VectorUnit::Plain; }
VectorUnit RandomUnit() { return randomUnit; }

void RandomFill(uint8_t* out, std::size_t count, uint16_t n) {
  // An empty fill moves neither generator.
  if (count == 0) return;
  switch (n) {
    case 1:
      // The only possible draw is 0, so no draws are taken.
      std::fill_n(out, count, uint8_t{0});
      return;
    case 2:
      return FillFromLanes<1>(out, count);
    case 4:
      return FillFromLanes<2>(out, count);
    case 8:
      return FillFromLanes<3>(out, count);
    case 16:
      return FillFromLanes<4>(out, count);
    case 32:
      return FillFromLanes<5>(out, count);
    case 64:
      return FillFromLanes<6>(out, count);
    case 128:
      return FillFromLanes<7>(out, count);
    case 256:
      return FillFromLanes<8>(out, count);
    default:
      // These sizes advance the serial generator and leave the lanes alone: with n = 6, 100
      // elements take 100 serial draws.
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(Random(n));
      return;
  }
}

namespace internal {

void ResetRandom() {
  randomState = kInitialRandomState;
  drawLanes = DrawLanesFromSeed(kInitialDrawSeed);
  SetRandomUnit(WidestVectorUnit());
  // A reset forgets the seed option, so SetSeedOption must come after it.
  seedOption.reset();
  lastSeed.reset();
}

// Takes effect at the next Randomize; the generators' present state is untouched.
void SetSeedOption(std::optional<uint64_t> seed) { seedOption = seed; }
std::optional<uint64_t> LastSeed() { return lastSeed; }

}  // namespace internal
}  // namespace rt
