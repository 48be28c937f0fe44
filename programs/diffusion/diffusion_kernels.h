// diffusion_kernels.h - what the plain diffusion steps share with their vector kernels
// (diffusion_rows.h, built for every vector unit by diffusion_vector.cpp). Private to the
// diffusion library.
#pragma once

#include <cstdint>

#include "lattices.h"
#include "runtime.h"

namespace diffusion {

inline constexpr uint8_t kHeldBit = 0x80;
inline constexpr uint8_t kFeedMask = 0x7F;  // a byte feeds its low seven bits (v - 128 when held)

// The two border columns of a row are worked out with the rest and then kept, like held cells:
// the bytes have the held bit there, the 4-byte lanes all bits.
struct BorderColumns {
  alignas(64) uint8_t bytes[kLatticeSide] = {};
  alignas(64) int32_t lanes[kLatticeSide] = {};
  constexpr BorderColumns() {
    bytes[0] = bytes[kLatticeSide - 1] = kHeldBit;
    lanes[0] = lanes[kLatticeSide - 1] = -1;
  }
};
inline constexpr BorderColumns kBorder{};

// The row loops of one vector unit. Each reads only `previous` (or the bytes) and writes only
// `current` (or the mean), over the interior rows, with the same results as the plain loops.
struct DiffusionKernels {
  // (s + draws[i]) div 4, s the sum of what the four neighbours feed.
  void (*fedBytesWithDraws)(uint8_t* current, const uint8_t* previous, const uint8_t* draws);
  // (s + offset) div 4 for a fixed offset of 0 or 2.
  void (*fedBytesWithOffset)(uint8_t* current, const uint8_t* previous, uint8_t offset);
  // (s div 4) + 1 modulo 256, s the sum of the whole bytes.
  void (*meanPlusOne)(uint8_t* current, const uint8_t* previous);
  void (*reals)(float* current, const float* previous);
  // mean := a * mean + b * bytes over all cells.
  void (*mean)(float* mean, const uint8_t* bytes, double a, double b);
  // The figures' sums over the interior rows, whole (ErrorSums in lattices.h).
  void (*errorSums)(const uint8_t* bytes, const float* real, double& sum, double& squares);
  void (*realSum)(const float* real, double& sum);
};

// The figures' sums run in kSumLanes lanes: lane i takes the cells x = i, i + 16, ... of a row in
// turn in 4-byte reals, each row's lane is then added into the lane's 8-byte total, and the totals
// are added up from lane 0 to 15. The plain loops and every unit keep this order, so that they
// give the same figures.
inline constexpr int kSumLanes = 16;

// The kernels of `unit`, or nullptr for Plain and for units not built here.
const DiffusionKernels* VectorKernels(rt::VectorUnit unit);

}  // namespace diffusion
