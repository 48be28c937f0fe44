// grids.h - the 64 x 64 lattices that several programs share: ByteGrid (diffcomp, diffvar) and
// RealGrid (diffcomp, diffvar, noise3d). Plain records, one memory block each; the programs own
// and step them. Cell (x, y) is element x + 64*y, so a real cell lies at byte 4x + 256y.
#pragma once

#include <cstdint>

inline constexpr int kLatticeSide = 64;
inline constexpr int kLatticeCells = kLatticeSide * kLatticeSide;

inline constexpr int CellIndex(int x, int y) { return x + kLatticeSide * y; }

struct ByteGrid {
  uint8_t cells[kLatticeCells];

  uint8_t& At(int x, int y) { return cells[CellIndex(x, y)]; }
  uint8_t At(int x, int y) const { return cells[CellIndex(x, y)]; }
};
struct RealGrid {
  float cells[kLatticeCells];

  float& At(int x, int y) { return cells[CellIndex(x, y)]; }
  float At(int x, int y) const { return cells[CellIndex(x, y)]; }
};
static_assert(sizeof(ByteGrid) == 4096 && sizeof(RealGrid) == 16384, "one block per lattice");

inline constexpr uint32_t kByteGridBytes = sizeof(ByteGrid);
inline constexpr uint32_t kRealGridBytes = sizeof(RealGrid);
