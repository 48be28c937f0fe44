// The diffusion steps and the running mean. Every step is a block copy of current into previous
// and one pass over the interior rows that reads only previous and writes only current. Each row
// is processed whole (64 cells): the two border columns go through the same arithmetic and are
// then kept, like held cells. The loops here are the plain ones, the reference for the vector
// kernels (diffusion_rows.h) that the steps take on the chosen vector unit.
#include <cstring>

#include "diffusion_kernels.h"
#include "lattices.h"
#include "kernel_units.h"
#include "runtime.h"

namespace {

using diffusion::kBorder;
using diffusion::kFeedMask;
using diffusion::kHeldBit;

rt::VectorUnit unit = rt::VectorUnit::Plain;
const diffusion::DiffusionKernels* chosenKernels = nullptr;
kernel_units::Family* const family = kernel_units::Register("diffusion", SetDiffusionUnit);

// The kernels of the chosen unit, or null for the plain loops; each call counts one kernel call.
const diffusion::DiffusionKernels* Kernels() {
  kernel_units::Count(family, unit);
  return chosenKernels;
}

// Rows kFirstInterior..kLastInterior; `roundOffset(rowStart + x)` is added before the division.
template <typename RoundOffset>
inline void StepFedBytes(uint8_t* __restrict current, const uint8_t* __restrict previous, RoundOffset roundOffset) {
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    const int rowStart = kLatticeSide * y;
    const uint8_t* p = previous + rowStart;
    uint8_t* c = current + rowStart;
    for (int x = 0; x < kLatticeSide; ++x) {
      // Four 7-bit values: the int sum is never negative.
      const auto sum = static_cast<unsigned>((p[x - kLatticeSide] & kFeedMask) + (p[x + kLatticeSide] & kFeedMask) +
                                             (p[x - 1] & kFeedMask) + (p[x + 1] & kFeedMask));
      const uint8_t value = static_cast<uint8_t>((sum + roundOffset(rowStart + x)) >> 2);
      c[x] = ((p[x] | kBorder.bytes[x]) & kHeldBit) != 0 ? p[x] : value;
    }
  }
}

// MeanPlusOne sums the whole bytes, bit 7 included, and stores the low 8 bits of (s div 4) + 1.
inline void StepMeanPlusOne(uint8_t* __restrict current, const uint8_t* __restrict previous) {
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    const int rowStart = kLatticeSide * y;
    const uint8_t* p = previous + rowStart;
    uint8_t* c = current + rowStart;
    for (int x = 0; x < kLatticeSide; ++x) {
      const auto sum = static_cast<unsigned>(p[x - kLatticeSide] + p[x + kLatticeSide] + p[x - 1] + p[x + 1]);
      const uint8_t value = static_cast<uint8_t>((sum >> 2) + 1);
      c[x] = ((p[x] | kBorder.bytes[x]) & kHeldBit) != 0 ? p[x] : value;
    }
  }
}

inline float RealContribution(float v) { return v - (v >= 128.0f ? 128.0f : 0.0f); }

RoundingOffsets drawnOffsets;

}  // namespace

void DrawRoundingOffsets(RoundingOffsets& offsets) {
  // The interior rows whole, border columns included: one batch in memory order.
  constexpr int kRows = kLastInterior - kFirstInterior + 1;
  rt::RandomFill(offsets.cells + kLatticeSide * kFirstInterior, kLatticeSide * kRows, 4);
}

void SetDiffusionUnit(rt::VectorUnit vectorUnit) {
  chosenKernels = diffusion::VectorKernels(vectorUnit);
  unit = chosenKernels != nullptr && rt::VectorUnitRuns(vectorUnit) ? vectorUnit : rt::VectorUnit::Plain;
  if (unit == rt::VectorUnit::Plain) chosenKernels = nullptr;
}
rt::VectorUnit DiffusionUnit() { return unit; }

void StepByteLatticeWithOffsets(ByteLatticePair& pair, const RoundingOffsets& offsets) {
  uint8_t* current = pair.current->cells;
  uint8_t* previous = pair.previous->cells;
  std::memcpy(previous, current, kByteGridBytes);
  const uint8_t* draws = offsets.cells;
  if (const auto* kernels = Kernels()) {
    kernels->fedBytesWithDraws(current, previous, draws);
    return;
  }
  StepFedBytes(current, previous, [draws](int i) { return static_cast<unsigned>(draws[i]); });
}

void StepByteLattice(ByteLatticePair& pair, RoundingRule rule) {
  uint8_t* current = pair.current->cells;
  uint8_t* previous = pair.previous->cells;
  switch (rule) {
    case RoundingRule::RandomRound:
      DrawRoundingOffsets(drawnOffsets);
      StepByteLatticeWithOffsets(pair, drawnOffsets);
      return;
    case RoundingRule::RoundDown:
      std::memcpy(previous, current, kByteGridBytes);
      if (const auto* kernels = Kernels()) {
        kernels->fedBytesWithOffset(current, previous, 0);
      } else {
        StepFedBytes(current, previous, [](int) { return 0u; });
      }
      return;
    case RoundingRule::RoundHalfUp:
      std::memcpy(previous, current, kByteGridBytes);
      if (const auto* kernels = Kernels()) {
        kernels->fedBytesWithOffset(current, previous, 2);
      } else {
        StepFedBytes(current, previous, [](int) { return 2u; });
      }
      return;
    case RoundingRule::MeanPlusOne:
      std::memcpy(previous, current, kByteGridBytes);
      if (const auto* kernels = Kernels()) {
        kernels->meanPlusOne(current, previous);
      } else {
        StepMeanPlusOne(current, previous);
      }
      return;
  }
}

void StepRealLattice(RealLatticePair& pair) {
  float* __restrict current = pair.current->cells;
  float* __restrict previous = pair.previous->cells;
  std::memcpy(previous, current, kRealGridBytes);
  if (const auto* kernels = Kernels()) {
    kernels->reals(current, previous);
    return;
  }
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    const float* p = previous + kLatticeSide * y;
    float* c = current + kLatticeSide * y;
    for (int x = 0; x < kLatticeSide; ++x) {
      // Each += rounds the running sum to a 4-byte real; the order of the neighbours matters.
      float sum = RealContribution(p[x - kLatticeSide]);
      sum += RealContribution(p[x + kLatticeSide]);
      sum += RealContribution(p[x - 1]);
      sum += RealContribution(p[x + 1]);
      const float value = sum / 4.0f;
      const bool keep = (p[x] > 127.0f) | (kBorder.bytes[x] != 0);
      c[x] = keep ? p[x] : value;
    }
  }
}

void UpdateMean(RealGrid& mean, int16_t& meanCount, const ByteGrid& bytes) {
  const double n = meanCount;
  if (meanCount < kMeanCountLimit) {
    meanCount = static_cast<int16_t>(meanCount + 1);
  }
  const float w = static_cast<float>(n + 1.0);
  const double a = static_cast<float>(n / w);
  const double b = static_cast<float>(1.0 / w);
  float* __restrict m = mean.cells;
  const uint8_t* __restrict v = bytes.cells;
  if (const auto* kernels = Kernels()) {
    kernels->mean(m, v, a, b);
    return;
  }
  for (int i = 0; i < kLatticeCells; ++i) {
    m[i] = static_cast<float>(a * m[i] + b * v[i]);
  }
}

void RestartMean(int16_t& meanCount) { meanCount = 0; }

namespace {

using diffusion::kSumLanes;

// The plain loops' sums in the order the vector units keep (diffusion_kernels.h): `value(i)` is
// cell i's term.
template <typename Term>
double InteriorSum(Term value) {
  double totals[kSumLanes] = {};
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    float row[kSumLanes] = {};
    for (int x0 = 0; x0 < kLatticeSide; x0 += kSumLanes) {
      for (int lane = 0; lane < kSumLanes; ++lane) row[lane] += value(kLatticeSide * y + x0 + lane);
    }
    for (int lane = 0; lane < kSumLanes; ++lane) totals[lane] += row[lane];
  }
  double sum = 0.0;
  for (const double total : totals) sum += total;
  return sum;
}

}  // namespace

void ErrorSums(const ByteGrid& bytes, const RealGrid& real, double& sum, double& squares) {
  if (const auto* kernels = Kernels()) {
    kernels->errorSums(bytes.cells, real.cells, sum, squares);
    return;
  }
  const auto error = [&](int i) { return static_cast<float>(bytes.cells[i]) - real.cells[i]; };
  sum = InteriorSum(error);
  squares = InteriorSum([&](int i) { return error(i) * error(i); });
}

double RealSum(const RealGrid& real) {
  double sum = 0.0;
  if (const auto* kernels = Kernels()) {
    kernels->realSum(real.cells, sum);
    return sum;
  }
  return InteriorSum([&](int i) { return real.cells[i]; });
}
