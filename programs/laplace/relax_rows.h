// relax_rows.h - laplace's relaxation step in the vector types of one unit. No include guard:
// for_each_vector_unit.h includes it once for each unit, inside the unit's namespace; see
// relax_vector.cpp.

using laplace::CellIndex;
using laplace::kLatticeWidth;
using laplace::relaxDraws;

// The free cells among c[0 .. width).
inline int CountFree(const uint8_t* c, int width) {
  int held = 0;
  int i = 0;
  for (; i + kVectorBytes <= width; i += kVectorBytes) held += __builtin_popcountll(TopBits(Load<U8>(c + i)));
  if (i < width && width >= kVectorBytes) {
    // The last vector again, less the cells already counted.
    held += __builtin_popcountll(TopBits(Load<U8>(c + width - kVectorBytes)) >> (kVectorBytes - (width - i)));
    i = width;
  }
  for (; i < width; ++i) held += c[i] >> 7;
  return width - held;
}

// Cells i .. i + kVectorBytes - 1 of a row: n[i] from the four neighbours of c[i] and the draw
// r[i], held cells copied.
inline void RelaxVector(const uint8_t* c, uint8_t* n, const uint8_t* r, int i) {
  const U8 mask = U8{} + laplace::kValueMask;
  const U8 self = Load<U8>(c + i);
  const U8 p = (Load<U8>(c + i - 1) & mask) + (Load<U8>(c + i + 1) & mask);
  const U8 q = (Load<U8>(c + i - kLatticeWidth) & mask) + (Load<U8>(c + i + kLatticeWidth) & mask);
  const U8 d = Load<U8>(r + i);
  Store(n + i, (I8)self < 0 ? self : QuarterOfSum(p, q, d & 1, (d >> 1) & 1));
}

// One row of the interior, c and n at its first cell, r[i] the draw of cell i.
inline void RelaxRow(const uint8_t* c, uint8_t* n, const uint8_t* r, int width) {
  int i = 0;
  for (; i + kVectorBytes <= width; i += kVectorBytes) RelaxVector(c, n, r, i);
  if (i < width && width >= kVectorBytes) {
    // The last vector again: `next` is not read, so cells done twice come out the same.
    RelaxVector(c, n, r, width - kVectorBytes);
    return;
  }
  laplace::RelaxCells(c + i, n + i, r + i, width - i);
}

// For each pattern of held cells among eight (bit j: cell j held), where each cell finds its
// draw among the row's next draws: the free cells take them in order, held cells take none.
struct SpreadTable {
  alignas(16) uint8_t index[256][16];
};

constexpr SpreadTable MakeSpreadTable() {
  SpreadTable table{};
  for (int held = 0; held < 256; ++held) {
    int next = 0;
    for (int j = 0; j < 16; ++j) {
      const bool free = j < 8 && !(held & (1 << j));
      table.index[held][j] = free ? static_cast<uint8_t>(next++) : 0x80;  // 0x80: a zero byte
    }
  }
  return table;
}

// out[i] := the draw of cell i of a row whose free cells take the draws r[0], r[1], ... in turn.
inline void SpreadDraws(const uint8_t* c, const uint8_t* r, uint8_t* out, int width) {
  int used = 0;
  int i = 0;
  if constexpr (kHasByteShuffle) {
    static constexpr SpreadTable kSpread = MakeSpreadTable();
    for (; i + 16 <= width; i += 16) {
      const unsigned held = TopBits16(Load<Bytes16>(c + i));
      for (int half = 0; half < 2; ++half) {
        const unsigned pattern = (held >> (8 * half)) & 0xFF;
        const Bytes16 chosen = ShuffleBytes(Load<Bytes16>(r + used), Load<Bytes16>(kSpread.index[pattern]));
        std::memcpy(out + i + 8 * half, &chosen, 8);
        used += 8 - __builtin_popcount(pattern);
      }
    }
  }
  for (; i < width; ++i) {
    out[i] = r[used];
    used += c[i] < laplace::kHeldBit;
  }
}

inline void RelaxInterior(int x0, int x1, int y0, int y1) {
  const int width = x1 - x0 + 1;
  int count = 0;
  for (int y = y0; y <= y1; ++y) {
    relaxDraws.freeInRow[y] = static_cast<int16_t>(CountFree(laplace::current + CellIndex(x0, y), width));
    count += relaxDraws.freeInRow[y];
  }
  rt::RandomEach(relaxDraws.interior, static_cast<std::size_t>(count), 4);
  int k = 0;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* c = laplace::current + CellIndex(x0, y);
    const uint8_t* r = relaxDraws.interior + k;
    if (relaxDraws.freeInRow[y] != width) {
      SpreadDraws(c, r, relaxDraws.row, width);
      r = relaxDraws.row;
    }
    RelaxRow(c, laplace::next + CellIndex(x0, y), r, width);
    k += relaxDraws.freeInRow[y];
  }
}

#include "figure_rows.h"

inline constexpr laplace::RelaxKernels kRelaxKernels{RelaxInterior, AddFigureRows, kVectorBytes};
