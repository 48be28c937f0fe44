// noise_kernels.h - the noise model's vector kernels (noise_rows.h, built for every vector unit by
// noise_vector.cpp). Private to the model.
#pragma once

#include "noise_model.h"
#include "runtime.h"

namespace noise3d {

// The cells of a lattice column are 62 consecutive draws, so the draws of a row's cells lie 62
// apart: a stream of the generator for each column, jumped ahead to it, gives a row's draws a
// vector at a time. Sixteen columns make a group of streams, four groups the interior and two more
// columns whose draws are not used.
inline constexpr int kColumnDraws = kGridLast - 1;  // 62
inline constexpr int kGroupColumns = 16;
inline constexpr int kGroups = 4;
struct ColumnJumps {
  rt::RandomJump column;  // over a column's draws
  rt::RandomJump group;   // over a group's
};
// Made at the first use.
const ColumnJumps& TheColumnJumps();

// One step's three parts on one unit, each with the results of the plain loops.
struct NoiseKernels {
  void (*addNoise)();
  void (*smooth)();
  void (*accumulate)();
};

// The kernels of `unit`, or nullptr for Plain and for units not built here.
const NoiseKernels* VectorKernels(rt::VectorUnit unit);

}  // namespace noise3d
