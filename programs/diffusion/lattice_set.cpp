// The life cycle of a program's set of lattices: every block through the runtime, given back with
// the size it was taken with.
#include <algorithm>

#include "lattices.h"
#include "runtime.h"

namespace {

// The grid type alone fixes the block size, 4096 bytes for ByteGrid and 16384 for RealGrid, so
// GiveBack on the same pointer type frees the matching size.
template <typename Grid>
Grid* TakeGrid() {
  return static_cast<Grid*>(rt::GetMem(sizeof(Grid)));
}

// Takes the pointer by reference so that the null lands in the set itself and a repeated release
// skips the block.
template <typename Grid>
void GiveBack(Grid*& grid) {
  if (grid != nullptr) {
    rt::FreeMem(grid, sizeof(Grid));
    grid = nullptr;
  }
}

}  // namespace

void ClearLatticeRefs(LatticeSet& set) {
  for (ByteLatticePair& pair : set.bytePairs) {
    pair = {};
  }
  set.realPair = {};
  set.mean = nullptr;
  set.meanCount = 0;
}

void AllocateLattices(LatticeSet& set) {
  // Every pointer must be null or a held block here; bytePairCount may not exceed kMaxBytePairs.
  ReleaseLattices(set);
  for (int k = 0; k < set.bytePairCount; ++k) {
    ByteLatticePair& pair = set.bytePairs[k];
    pair.current = TakeGrid<ByteGrid>();
    pair.previous = TakeGrid<ByteGrid>();
    std::fill_n(pair.current->cells, kLatticeCells, uint8_t{0});
    std::fill_n(pair.previous->cells, kLatticeCells, uint8_t{0});
  }
  set.realPair.current = TakeGrid<RealGrid>();
  set.realPair.previous = TakeGrid<RealGrid>();
  std::fill_n(set.realPair.current->cells, kLatticeCells, 0.0f);
  std::fill_n(set.realPair.previous->cells, kLatticeCells, 0.0f);
  if (set.keepsMean) {
    set.mean = TakeGrid<RealGrid>();
    std::fill_n(set.mean->cells, kLatticeCells, 0.0f);
  }
}

void ReleaseLattices(LatticeSet& set) {
  // Walks all four slots, not bytePairCount; unused ones are null and skipped.
  for (ByteLatticePair& pair : set.bytePairs) {
    GiveBack(pair.current);
    GiveBack(pair.previous);
  }
  GiveBack(set.realPair.current);
  GiveBack(set.realPair.previous);
  GiveBack(set.mean);
  // The pointers are already null by now; this resets meanCount.
  ClearLatticeRefs(set);
}
