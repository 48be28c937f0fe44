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
void Transpose(const uint8_t* __restrict from, uint8_t* __restrict to) {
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

// Screen row top + x holds lattice column x, screen order's line x. A panel wholly inside the
// clip window is the usual case. The two branches are the same code on purpose: inside the first,
// with the place a constant, the compiler knows PlotPixel's bounds test holds for every pixel and
// drops it (a whole diffcomp step takes about 1.6 times as long with one plain loop); the second
// plots through the clip window as usual.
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
