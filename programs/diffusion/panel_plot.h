// panel_plot.h - how the diffusion benches put a 64 x 64 lattice on the screen: transposed (screen
// row top + x shows lattice column x, screen column left + y its cell y), every pixel through
// PlotPixel. The colours are worked out in lattice order first, where the vector unit takes several
// cells at a time, then transposed into screen order, so that a panel row's 64 pixels lie together.
#pragma once

#include <cstdint>
#include <cstring>

#include "grids.h"
#include "vgascreen.h"

namespace panels {

inline constexpr int16_t kSide = kLatticeSide;

// A 16 x 16 block of bytes in sixteen vectors (vector i is row i): interleaving the bytes of rows
// i and i + 8 into rows 2i and 2i + 1, four times over, transposes it.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline void TransposeBlock(Bytes16 (&r)[16]) {
  for (int round = 0; round < 4; ++round) {
    Bytes16 o[16];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      o[2 * i] = __builtin_shufflevector(r[i], r[i + 8], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      o[2 * i + 1] =
          __builtin_shufflevector(r[i], r[i + 8], 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) r[i] = o[i];
  }
}

// to[64 * x + y] = from[x + 64 * y].
inline void Transpose(const uint8_t* __restrict from, uint8_t* __restrict to) {
  for (int y0 = 0; y0 < kLatticeSide; y0 += 16) {
    for (int x0 = 0; x0 < kLatticeSide; x0 += 16) {
      Bytes16 r[16];
#pragma GCC unroll 16
      for (int i = 0; i < 16; ++i) std::memcpy(&r[i], from + x0 + kLatticeSide * (y0 + i), 16);
      TransposeBlock(r);
#pragma GCC unroll 16
      for (int i = 0; i < 16; ++i) std::memcpy(to + y0 + kLatticeSide * (x0 + i), &r[i], 16);
    }
  }
}

// Screen row kTop + x holds lattice column x, screen order's line x. The two branches are the
// same code on purpose: the benches draw with the clip window on the whole screen, and inside the
// first branch every bound of PlotPixel's test is a known constant, so that the compiler drops the
// test for every pixel and a panel row becomes a copy (with a bound known only to lie outside the
// panel, clang keeps the test); the second plots through whatever clip window is set.
template <int16_t kLeft, int16_t kTop>
void Plot(const uint8_t* screenOrder) {
  static_assert(kLeft >= 0 && kLeft + kSide <= pc::kScreenWidth && kTop >= 0 && kTop + kSide <= pc::kScreenHeight);
  auto plot = [screenOrder] {
    for (int16_t x = 0; x < kSide; ++x) {
      for (int16_t y = 0; y < kSide; ++y) {
        PlotPixel(static_cast<int16_t>(kLeft + y), static_cast<int16_t>(kTop + x), screenOrder[kLatticeSide * x + y]);
      }
    }
  };
  if (clipWindow.left == 0 && clipWindow.top == 0 && clipWindow.right == pc::kScreenWidth - 1 &&
      clipWindow.bottom == pc::kScreenHeight - 1) {
    plot();
  } else {
    plot();
  }
}

}  // namespace panels
