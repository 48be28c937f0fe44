// diffcomp's lattices: the held cells, the change statistics of a step, the block average.
#include <algorithm>
#include <cmath>

#include "diffcomp.h"

namespace diffcomp {

void PlaceHeldCells() {
  for (const HeldCell& held : kHeldCells) {
    const int i = CellIndex(held.x, held.y);
    BytePair().current->cells[i] = held.value;
    lattices.realPair.current->cells[i] = static_cast<float>(held.value);
  }
}

// The sums and maxima that do not depend on the order run row by row through memory.
int16_t NetByteChange(const ByteLatticePair& pair) {
  const uint8_t* c = pair.current->cells;
  const uint8_t* p = pair.previous->cells;
  int32_t sum = 0;  // at most 3844 * 255 in size: the 16-bit wrap is taken once at the end
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = kFirstInterior; x <= kLastInterior; ++x) {
      const int i = CellIndex(x, y);
      sum += c[i] - p[i];
    }
  }
  return static_cast<int16_t>(sum);
}

int16_t MaxByteChange(const ByteLatticePair& pair) {
  const uint8_t* c = pair.current->cells;
  const uint8_t* p = pair.previous->cells;
  int largest = 0;
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = kFirstInterior; x <= kLastInterior; ++x) {
      const int i = CellIndex(x, y);
      largest = std::max(largest, std::abs(c[i] - p[i]));
    }
  }
  return static_cast<int16_t>(largest);
}

float TotalRealChange(const RealLatticePair& pair) {
  const float* c = pair.current->cells;
  const float* p = pair.previous->cells;
  float total = 0.0f;  // each term and each partial sum a 4-byte real, in the kernels' visiting order
  for (int x = 0; x < kLatticeSide; ++x) {
    for (int y = 0; y < kLatticeSide; ++y) {
      const int i = CellIndex(x, y);
      total += std::fabs(c[i] - p[i]);
    }
  }
  return total;
}

float MaxRealChange(const RealLatticePair& pair) {
  const float* c = pair.current->cells;
  const float* p = pair.previous->cells;
  float largest = 0.0f;
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = kFirstInterior; x <= kLastInterior; ++x) {
      const int i = CellIndex(x, y);
      largest = std::max(largest, std::fabs(c[i] - p[i]));
    }
  }
  return largest;
}

void StartBlockAverage() {
  blockCount = 0.0f;
  blockAverage = 0.0f;
}

bool FoldIntoBlockAverage(int16_t netByteChange) {
  if (blockCount == BlockLength) {
    blockCount = 0.0f;
  }
  const double count = blockCount;
  blockAverage = static_cast<float>((count * blockAverage + netByteChange) / (count + 1.0));
  blockCount = blockCount + 1.0f;
  // Printed after the 59th value of a block, never after the 60th.
  return blockCount == BlockLength - 1;
}

}  // namespace diffcomp
