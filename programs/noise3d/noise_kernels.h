// noise_kernels.h - the noise model's vector kernels (noise_rows.h, built for every vector unit by
// noise_vector.cpp). Private to the model.
#pragma once

#include "draw_lanes.h"
#include "noise_model.h"
#include "runtime.h"

namespace noise3d {

// How AddNoise takes its reals, on every unit alike: each row of the interior in four chunks of
// 16 cells from x = 1, a block of the lanes' draws each (rt::DrawGroups::TakeBlock, real k of a
// chunk being rt::RealBitsOfBlock's k); the last chunk's last two reals, past the interior, are
// not used.
inline constexpr int kChunkReals = rt::kBlockReals;
inline constexpr int kRowChunks = 4;
static_assert(kChunkReals * kRowChunks >= kGridLast - 1);

// One step's three parts on one unit, each with the results of the plain loops.
struct NoiseKernels {
  void (*addNoise)();
  void (*smooth)();
  void (*accumulate)();
};

// The kernels of `unit`, or nullptr for Plain and for units not built here.
const NoiseKernels* VectorKernels(rt::VectorUnit unit);

}  // namespace noise3d
