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

namespace {

constexpr bool InBorderColumn(int x) { return x < kFirstInterior || x > kLastInterior; }

}  // namespace

ByteChange ByteChanges(const ByteLatticePair& pair) {
  const uint8_t* __restrict c = pair.current->cells;
  const uint8_t* __restrict p = pair.previous->cells;
  int32_t sum = 0;  // at most 3844 * 255 in size: the 16-bit wrap is taken once at the end
  int largest = 0;
  // Whole rows, so that the vector unit takes them in full lanes; the border columns count 0.
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = 0; x < kLatticeSide; ++x) {
      const int i = CellIndex(x, y);
      const int d = (c[i] - p[i]) & (InBorderColumn(x) ? 0 : -1);
      sum += d;
      largest = std::max(largest, std::abs(d));
    }
  }
  return {static_cast<int16_t>(sum), static_cast<int16_t>(largest)};
}

int16_t NetByteChange(const ByteLatticePair& pair) { return ByteChanges(pair).net; }
int16_t MaxByteChange(const ByteLatticePair& pair) { return ByteChanges(pair).largest; }

RealChange RealChanges(const RealLatticePair& pair) {
  const float* c = pair.current->cells;
  const float* p = pair.previous->cells;
  // The total: each term and each partial sum a 4-byte real, in the kernels' visiting order. Its
  // additions wait on each other; the maximum runs beside them at no cost. "Larger than" takes no
  // NaN, and the border cells go in as +0, which never raises it, so it is the running maximum
  // over the interior cells.
  float total = 0.0f;
  float largest = 0.0f;
  for (int x = 0; x < kLatticeSide; ++x) {
    for (int y = 0; y < kLatticeSide; ++y) {
      const int i = CellIndex(x, y);
      const float change = std::fabs(c[i] - p[i]);
      total += change;
      const float interior = InBorderColumn(x) || InBorderColumn(y) ? 0.0f : change;
      largest = interior > largest ? interior : largest;
    }
  }
  return {total, largest};
}

float TotalRealChange(const RealLatticePair& pair) { return RealChanges(pair).total; }
float MaxRealChange(const RealLatticePair& pair) { return RealChanges(pair).largest; }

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
