// relax_kernels.h - what laplace's two relaxation kernels share: the plain arithmetic of a run of
// cells, and the entry points of the AVX2 kernel (relax_avx2.cpp). Private to the lattice.
#pragma once

#include <cstdint>

#include "lattice.h"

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

// Whether the processor runs the AVX2 kernel (false where it is not built).
bool CpuHasWideKernels();
// RelaxStep's interior x0..x1, y0..y1 (not empty) from `current` into `next` with the AVX2
// kernel: the same cells and the same draws as the plain kernel.
void RelaxInteriorWide(int x0, int x1, int y0, int y1);

}  // namespace laplace
