// relax_rows.h - laplace's relaxation step in the vector types of one unit. No include guard:
// for_each_vector_unit.h includes it once for each unit, inside the unit's namespace; see
// relax_vector.cpp.

using laplace::CellIndex;
using laplace::kLatticeWidth;

// Cells i .. i + kVectorBytes - 1 of a row: n[i] from the four neighbours of c[i] and its draw
// (lane i of d), held cells copied.
inline void RelaxVector(const uint8_t* c, uint8_t* n, U8 d, int i) {
  const U8 mask = U8{} + laplace::kValueMask;
  const U8 self = Load<U8>(c + i);
  const U8 p = (Load<U8>(c + i - 1) & mask) + (Load<U8>(c + i + 1) & mask);
  const U8 q = (Load<U8>(c + i - kLatticeWidth) & mask) + (Load<U8>(c + i + kLatticeWidth) & mask);
  Store(n + i, (I8)self < 0 ? self : QuarterOfSum(p, q, d & 1, (d >> 1) & 1));
}

// The step's rows, each in groups of 64 cells (laplace::RowGroups), the draws made in registers.
inline void RelaxInterior(int x0, int x1, int y0, int y1) {
  using Groups = DrawGroups<U64>;
  const int width = x1 - x0 + 1;
  const int groups = laplace::RowGroups(width);
  Groups draws;
  Groups::Group group;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* c = laplace::current + CellIndex(x0, y);
    uint8_t* n = laplace::next + CellIndex(x0, y);
    for (int k = 0; k < groups; ++k) {
      draws.Take<2>(group);
      const int i = laplace::GroupStart(width, k);
      if (width >= rt::kGroupDraws) {
        for (std::size_t r = 0; r < Groups::kRegisters; ++r) {
          RelaxVector(c, n, (U8)group[r], i + static_cast<int>(r) * kVectorBytes);
        }
      } else {
        alignas(64) uint8_t d[rt::kGroupDraws];
        std::memcpy(d, group, sizeof d);
        int j = 0;
        for (; j + kVectorBytes <= width; j += kVectorBytes) RelaxVector(c, n, Load<U8>(d + j), j);
        laplace::RelaxCells(c + j, n + j, d + j, width - j);
      }
    }
  }
  draws.Save();
}

#include "figure_rows.h"

inline constexpr laplace::RelaxKernels kRelaxKernels{RelaxInterior, AddFigureRows, kVectorBytes};
