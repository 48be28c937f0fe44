// noise_model.h - the noise field: a 64 x 64 real lattice with a fixed edge of zeros, fed with
// uniform noise, smoothed over the eight neighbours at every step, and averaged over all steps.
//
// Owns: the three lattice blocks, the count of fields averaged and the vector unit the step runs
// on. Calls: the runtime (random
// reals, memory blocks). No screen calls.
#pragma once

#include <cstdint>

#include "grids.h"
#include "runtime.h"

namespace noise3d {

inline constexpr int kGridLast = kLatticeSide - 1;  // edge cells have x or y 0 or 63

inline RealGrid* field = nullptr;    // the current field
inline RealGrid* scratch = nullptr;  // target of the smoothing, exchanged with field afterwards
inline RealGrid* average = nullptr;  // running mean of field over all steps so far
inline float averageCount = 0.0f;    // fields averaged so far; stops growing at 2^24

// Takes the three blocks and zeroes every cell; averageCount to 0.
void InitModel();
// The unit the step runs on, set by the program's start (one not built or not run here gives Plain, the reference
// loops); every unit gives the same fields and draws the same numbers.
void SetNoiseUnit(rt::VectorUnit unit);
rt::VectorUnit NoiseUnit();
// Adds a draw uniform in [-64, 64) to every interior cell: columns outer, rows inner.
void AddNoise();
// Every interior cell of field becomes the mean of its eight neighbours (not itself); the
// references of field and scratch are exchanged afterwards.
void Smooth();
// Folds field into average, edge included, and counts it.
void AccumulateAverage();
// Gives the three blocks back.
void FreeModel();

}  // namespace noise3d
