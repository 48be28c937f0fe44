// relax_kernels.h - what laplace's relaxation kernels share: the plain arithmetic of a run of
// cells, how a row takes its draws, and the vector kernels (relax_rows.h, built for every vector
// unit by relax_vector.cpp). Private to the lattice.
#pragma once

#include <cstdint>

#include "draw_lanes.h"
#include "lattice.h"
#include "runtime.h"

namespace laplace {

// n[i] for i from 0 to count - 1: the mean of the four neighbours of c[i] with the draw r[i]
// added before the division, held cells copied. c and n point at the same cell of the two
// lattices; r[i] is read for every cell, held or free.
inline void RelaxCells(const uint8_t* c, uint8_t* n, const uint8_t* r, int count) {
  const uint8_t* up = c - kLatticeWidth;
  const uint8_t* down = c + kLatticeWidth;
  for (int i = 0; i < count; ++i) {
    const uint8_t b = c[i];
    const auto s = static_cast<unsigned>((c[i - 1] & kValueMask) + (c[i + 1] & kValueMask) + (down[i] & kValueMask) +
                                         (up[i] & kValueMask));
    // Worked out for held cells too, so that the loop has no branch to vectorise around.
    const auto relaxed = static_cast<uint8_t>((s + r[i]) >> 2);
    n[i] = b >= kHeldBit ? b : relaxed;
  }
}

// How a row of the interior takes its draws of Random(4), on every unit alike: RowGroups(width)
// groups of 64 (rt::DrawGroups), group k for the 64 cells from GroupStart(width, k): one for each
// whole 64 cells from the row's first, then, where cells are left, one for the row's last 64,
// whose values stand where they overlap those before. A row narrower than 64 takes one group for
// its cells. Every cell takes a draw, held ones included.
inline int RowGroups(int width) {
  return width < rt::kGroupDraws ? 1 : (width + rt::kGroupDraws - 1) / rt::kGroupDraws;
}
inline int GroupStart(int width, int k) {
  const int start = rt::kGroupDraws * k;
  return width >= rt::kGroupDraws && start + rt::kGroupDraws > width ? width - rt::kGroupDraws : start;
}

// The figures' sums over rows of a frame's interior (laplace_figures.h).
struct FigureSums {
  int largest = 0;
  int64_t change = 0;
  int64_t value = 0;
  int64_t cells = 0;
};

struct RelaxKernels {
  // RelaxStep's interior x0..x1, y0..y1 (not empty) from `current` into `next` with the same
  // cells and the same draws as the plain kernel (TakeRowDraws), a vector of bytes at a time.
  void (*relax)(int x0, int x1, int y0, int y1);
  // The sums of rows top..bottom, cells left..right (at least a vector's bytes wide), of
  // `current` against `next`.
  void (*figureRows)(int left, int right, int top, int bottom, FigureSums& sums);
  int vectorBytes;
};
// The kernels of `unit`, or nullptr for Plain and for units not built here.
const RelaxKernels* VectorKernels(rt::VectorUnit unit);
// The kernels the step runs on (nullptr: the plain loops).
const RelaxKernels* CurrentKernels();

}  // namespace laplace
