// wave_kernels.h - what the plain update methods share with their vector kernels (wave_rows.h,
// built for every vector unit by wave_vector.cpp). Private to the wave tank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "draw_lanes.h"
#include "runtime.h"
#include "wave_model.h"

namespace wave {

inline constexpr int kLineCells = kMinorCount - 2;

// How a line takes the random methods' draws, on every unit alike: in chunks of 32 cells, each
// with one group (rt::DrawGroups in 16-bit units) of r1 (0 .. n-1) in its low bits and r2
// (0 .. divisor-1) right above them. Where the line is no whole number of chunks, its last 32
// cells take theirs first, are worked out before any cell is written (they read the level before)
// and are stored last, so their values stand where they overlap the chunk before; then the whole
// chunks from the line's first cell. Every interior cell takes its draws in every step. A divisor
// that is no power of two up to 256 (only ever set by hand) takes a group of r1 alone and draws r2
// with rt::Random, cell by cell in the same order.
inline constexpr int kDrawUnitBits = 16;
inline constexpr int kChunkCells = 32;
static_assert(kLineCells >= kChunkCells);
inline constexpr bool kLineHasTail = kLineCells % kChunkCells != 0;
inline constexpr int kTailStart = kLineCells - kChunkCells;
inline constexpr int kWholeChunks = kLineCells / kChunkCells;

// One step's new level of every interior cell, written into tank.previous from tank.current, for
// each method (in the order of methodTable) and a damping divisor of 2^shift, 1 <= shift <= 8,
// at methods[method][shift - 1]. The lines of the random methods draw as the plain ones do.
inline constexpr int kLargestShift = 8;
struct WaveKernels {
  using Divisors = std::array<void (*)(), kLargestShift>;
  Divisors methods[kMethodCount];
  // The figures' sums (wave_figures.h): kinetic and potential.
  void (*energy)(int64_t& kinetic, int64_t& potential);
};
// The kernels the steps run on (nullptr: the plain loops).
const WaveKernels* CurrentKernels();

// The kernels of `unit`, or nullptr for Plain and for units not built here.
const WaveKernels* VectorKernels(rt::VectorUnit unit);

}  // namespace wave
