// diffcomp's six panels: the three lattices and three difference maps, each 64 x 64, drawn
// transposed, every pixel through PlotPixel.
#include <cstring>

#include "diffcomp.h"
#include "vgascreen.h"

namespace diffcomp {

namespace {

enum Panel { kBytes, kReals, kMean, kRealMinusByte, kRealMinusMean, kByteMinusRoundedReal, kPanelCount };

// The colours of every cell: first in lattice order, worked out in one pass over the lattices that
// the vector unit takes several cells at a time; then transposed into screen order, so that the
// 64 pixels of a panel row lie together.
uint8_t latticeOrder[kPanelCount][kLatticeCells];
uint8_t screenOrder[kPanelCount][kLatticeCells];

// An 8 x 8 block of bytes in eight words (word i is row i, byte j of it column j) is transposed by
// swapping its 4 x 4, then 2 x 2, then 1 x 1 corner blocks.
inline void TransposeBlock(uint64_t (&w)[8]) {
  constexpr uint64_t kMasks[3] = {0x00000000FFFFFFFFULL, 0x0000FFFF0000FFFFULL, 0x00FF00FF00FF00FFULL};
  int stage = 0;
  for (int distance = 4; distance >= 1; distance /= 2, ++stage) {
    const int shift = 8 * distance;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      if ((i & distance) != 0) continue;
      const uint64_t t = ((w[i] >> shift) ^ w[i + distance]) & kMasks[stage];
      w[i] ^= t << shift;
      w[i + distance] ^= t;
    }
  }
}

// to[64 * x + y] = from[x + 64 * y].
void Transpose(const uint8_t* __restrict from, uint8_t* __restrict to) {
  for (int y0 = 0; y0 < kLatticeSide; y0 += 8) {
    for (int x0 = 0; x0 < kLatticeSide; x0 += 8) {
      uint64_t w[8];
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) std::memcpy(&w[i], from + x0 + kLatticeSide * (y0 + i), 8);
      TransposeBlock(w);
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) std::memcpy(to + y0 + kLatticeSide * (x0 + i), &w[i], 8);
    }
  }
}

// Screen row top + x holds lattice column x, screen order's line x. A panel wholly inside the
// clip window is the usual case: written as a loop of its own, with the place a constant, the
// compiler sees PlotPixel's bounds test hold for every pixel of it.
template <int16_t kLeft, int16_t kTop>
void PlotPanel(const uint8_t* colours) {
  auto plot = [colours] {
    for (int16_t x = 0; x < kPanelSide; ++x) {
      for (int16_t y = 0; y < kPanelSide; ++y) {
        PlotPixel(static_cast<int16_t>(kLeft + y), static_cast<int16_t>(kTop + x), colours[kLatticeSide * x + y]);
      }
    }
  };
  if (kLeft >= clipWindow.left && kLeft + kPanelSide - 1 <= clipWindow.right && kTop >= clipWindow.top &&
      kTop + kPanelSide - 1 <= clipWindow.bottom) {
    plot();
  } else {
    plot();
  }
}

}  // namespace

void DrawPanels() {
  const uint8_t* __restrict bytes = BytePair().current->cells;
  const float* __restrict reals = lattices.realPair.current->cells;
  const float* __restrict mean = lattices.mean->cells;
  // Two passes, one in lanes of 4-byte reals and one in lanes of doubles.
  for (int i = 0; i < kLatticeCells; ++i) {
    latticeOrder[kReals][i] = RealColour(reals[i]);
    latticeOrder[kMean][i] = RealColour(mean[i]);
    latticeOrder[kByteMinusRoundedReal][i] = ByteMinusRoundedRealColour(bytes[i], reals[i]);
  }
  for (int i = 0; i < kLatticeCells; ++i) {
    latticeOrder[kRealMinusByte][i] = RealMinusByteColour(reals[i], bytes[i]);
    latticeOrder[kRealMinusMean][i] = RealMinusMeanColour(reals[i], mean[i]);
  }
  Transpose(bytes, screenOrder[kBytes]);
  for (int panel = kReals; panel < kPanelCount; ++panel) Transpose(latticeOrder[panel], screenOrder[panel]);
  PlotPanel<kBytePanel.left, kBytePanel.top>(screenOrder[kBytes]);
  PlotPanel<kRealPanel.left, kRealPanel.top>(screenOrder[kReals]);
  PlotPanel<kMeanPanel.left, kMeanPanel.top>(screenOrder[kMean]);
  PlotPanel<kRealMinusBytePanel.left, kRealMinusBytePanel.top>(screenOrder[kRealMinusByte]);
  PlotPanel<kRealMinusMeanPanel.left, kRealMinusMeanPanel.top>(screenOrder[kRealMinusMean]);
  PlotPanel<kByteMinusRoundedRealPanel.left, kByteMinusRoundedRealPanel.top>(screenOrder[kByteMinusRoundedReal]);
}

}  // namespace diffcomp
