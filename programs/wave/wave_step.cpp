// The four update methods. The next level of every interior cell is written into `previous` from
// `current` alone, so the order of visits matters only for which random draw falls to which cell.
// The loops here are the plain ones, the reference for the vector kernels (wave_rows.h) that the
// steps take on the chosen vector unit for the divisors the keys give.
#include <cstdint>
#include <cstring>
#include <utility>

#include "draw_lanes.h"
#include "kernel_units.h"
#include "runtime.h"
#include "wave_kernels.h"
#include "wave_model.h"

namespace wave {

namespace {

// Every intermediate value fits 16 bits (|s| <= 1024, |t| <= 640 before the clamp), so the
// kernels compute in 16-bit lanes: 8-bit cells are widened as they are read, 16-bit ones are read
// as they are, and each line of cells goes through the vector unit without a branch.
using Lane = int16_t;

// Division truncating towards zero by the damping divisor. The keys only ever give 2 .. 64, and
// with the divisor a constant each division is a few shifts of whole vectors.
template <int kDivisor>
struct ConstantDivider {
  Lane operator()(Lane x) const { return static_cast<Lane>(x / kDivisor); }
};
// Any other divisor (set only by hand).
struct PlainDivider {
  Lane divisor;
  Lane operator()(Lane x) const { return static_cast<Lane>(x / divisor); }
};

inline Cell Clamped(Lane t) {
  const Lane low = t < kLowClamp ? static_cast<Lane>(kLowClamp) : t;
  return static_cast<Cell>(low > kHighClamp ? static_cast<Lane>(kHighClamp) : low);
}

// kR2Bits: the bits of r2's draws, log2 of the divisor, or 0 for a divisor that is no power of two
// up to 256 (r2 from rt::Random).
template <int kNeighbours, bool kRandom, int kR2Bits, class Divider>
void Advance(Divider damp) {
  constexpr int n = kNeighbours / 2;  // twice the mean of the neighbours
  constexpr int kLogN = n == 2 ? 1 : 2;
  const Cell* const cells = tank.current->cells;
  Cell* const next = tank.previous->cells;
  [[maybe_unused]] rt::DrawGroups<uint64_t, kDrawUnitBits> draws;
  Lane columns[kNeighbours == 8 ? kMinorCount : 1];
  Lane waves[kRandom ? 1 : kLineCells];  // t of every cell of the line
  const auto divisor = static_cast<uint16_t>(tank.dampingDivisor);
  for (int major = 1; major < kMajorCount - 1; ++major) {
    // Cell k of the line is element k + 1: the first and last cells of a line are border.
    const Cell* __restrict above = cells + (major - 1) * kMinorCount + 1;
    const Cell* __restrict here = above + kMinorCount;
    const Cell* __restrict below = here + kMinorCount;
    Cell* __restrict out = next + major * kMinorCount + 1;
    if constexpr (kNeighbours == 8) {
      // Eight neighbours are three column sums less the cell itself: each cell is widened and
      // added once per line instead of three times.
      for (int j = -1; j <= kLineCells; ++j) columns[j + 1] = static_cast<Lane>(above[j] + here[j] + below[j]);
    }
    const auto sum = [&](int k) {
      if constexpr (kNeighbours == 8) {
        return static_cast<Lane>(columns[k] + columns[k + 1] + columns[k + 2] - here[k]);
      } else {
        return static_cast<Lane>(above[k] + here[k + 1] + below[k] + here[k - 1]);
      }
    };
    if constexpr (kRandom) {
      // The chunks in their order: the tail first (c = -1) into a buffer stored last, then the
      // whole chunks; one loop, so that the chunk's code is there once.
      Cell tail[kChunkCells];
      for (int c = kLineHasTail ? -1 : 0; c < kWholeChunks; ++c) {
        const int first = c < 0 ? kTailStart : kChunkCells * c;
        Cell* const to = c < 0 ? tail : out + first;
        uint64_t group[rt::kDrawLanes];
        uint16_t units[kChunkCells];
        if constexpr (kR2Bits != 0) {
          draws.Take<kLogN + kR2Bits>(group);
        } else {
          draws.Take<kLogN>(group);
        }
        std::memcpy(units, group, sizeof units);
        // The plain loops stay plain in the page, where they are only the reference: every method
        // is built for every divisor, and vectorised they would be most of its code.
#if defined(__clang__)
#pragma clang loop vectorize(disable) unroll(disable)
#endif
        for (int j = 0; j < kChunkCells; ++j) {
          const int k = first + j;
          const Lane s = sum(k);
          const Lane p = out[k];
          // Both offsets take the sign of s, also where t has the other sign. With that sign
          // known, (s + r1) div n is a floor shift for s > 0, and (s - r1) div n (rounding up, as
          // the dividend is not positive) is the floor shift of s + (n - 1 - r1) = s + (r1 ^ (n - 1)).
          const Lane down = s > 0 ? 0 : -1;
          const auto r1 = static_cast<Lane>(units[j] & (n - 1));
          const auto r2 = static_cast<Lane>(kR2Bits != 0 ? units[j] >> kLogN : rt::Random(divisor));
          const auto t =
              static_cast<Lane>(static_cast<Lane>(static_cast<Lane>(s + (r1 ^ (down & (n - 1)))) >> kLogN) - p);
          const Lane d = damp(static_cast<Lane>(t + static_cast<Lane>((r2 ^ down) - down)));
          to[j] = Clamped(static_cast<Lane>(t - d));
        }
      }
      if constexpr (kLineHasTail) std::memcpy(out + kTailStart, tail, sizeof tail);
    } else {
      for (int k = 0; k < kLineCells; ++k) waves[k] = static_cast<Lane>(static_cast<Lane>(sum(k) / n) - out[k]);
      // The damping of the exact methods in a pass of its own: two short loops keep more cells
      // in flight than one long one.
      for (int k = 0; k < kLineCells; ++k) out[k] = Clamped(static_cast<Lane>(waves[k] - damp(waves[k])));
    }
  }
  if constexpr (kRandom) draws.Save();
}

rt::VectorUnit unit = rt::VectorUnit::Plain;
const WaveKernels* kernels = nullptr;
kernel_units::Family* const family = kernel_units::Register("wave", SetWaveUnit);

// The vector kernels take a divisor of 2 to 256 that is a power of two: 2^shift.
int DividerShift(int16_t divisor) {
  for (int shift = 1; shift <= kLargestShift; ++shift) {
    if (divisor == (1 << shift)) return shift;
  }
  return 0;
}

// The method's place in methodTable.
template <int kNeighbours, bool kRandom>
inline constexpr int kMethodIndex = kRandom ? (kNeighbours == 4 ? 0 : 1) : (kNeighbours == 4 ? 2 : 3);

template <int kNeighbours, bool kRandom>
void Step() {
  const int shift = DividerShift(tank.dampingDivisor);
  if (kernels != nullptr && shift != 0) {
    kernel_units::Count(family, unit);
    kernels->methods[kMethodIndex<kNeighbours, kRandom>][static_cast<std::size_t>(shift - 1)]();
    std::swap(tank.current, tank.previous);
    ApplySources();
    ApplyShield();
    return;
  }
  kernel_units::Count(family, rt::VectorUnit::Plain);
  switch (tank.dampingDivisor) {
    case 2:
      Advance<kNeighbours, kRandom, 1>(ConstantDivider<2>{});
      break;
    case 4:
      Advance<kNeighbours, kRandom, 2>(ConstantDivider<4>{});
      break;
    case 8:
      Advance<kNeighbours, kRandom, 3>(ConstantDivider<8>{});
      break;
    case 16:
      Advance<kNeighbours, kRandom, 4>(ConstantDivider<16>{});
      break;
    case 32:
      Advance<kNeighbours, kRandom, 5>(ConstantDivider<32>{});
      break;
    case 64:
      Advance<kNeighbours, kRandom, 6>(ConstantDivider<64>{});
      break;
    case 128:
      Advance<kNeighbours, kRandom, 7>(PlainDivider{tank.dampingDivisor});
      break;
    case 256:
      Advance<kNeighbours, kRandom, 8>(PlainDivider{tank.dampingDivisor});
      break;
    default:
      Advance<kNeighbours, kRandom, 0>(PlainDivider{tank.dampingDivisor});
      break;
  }
  std::swap(tank.current, tank.previous);
  ApplySources();
  ApplyShield();
}

}  // namespace

void SetWaveUnit(rt::VectorUnit vectorUnit) {
  kernels = rt::VectorUnitRuns(vectorUnit) ? VectorKernels(vectorUnit) : nullptr;
  unit = kernels != nullptr ? vectorUnit : rt::VectorUnit::Plain;
}
rt::VectorUnit WaveUnit() { return unit; }
const WaveKernels* CurrentKernels() { return kernels; }

void StepFourRandom() { Step<4, true>(); }
void StepEightRandom() { Step<8, true>(); }
void StepFour() { Step<4, false>(); }
void StepEight() { Step<8, false>(); }

const MethodEntry methodTable[kMethodCount] = {
    {StepFourRandom, "4 voisins +rnd"},
    {StepEightRandom, "8 voisins +rnd"},
    {StepFour, "4 voisins     "},
    {StepEight, "8 voisins     "},
};

}  // namespace wave
