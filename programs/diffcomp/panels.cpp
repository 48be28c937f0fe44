// diffcomp's six panels: the three lattices and three difference maps, each 64 x 64, drawn
// transposed, every pixel through PlotPixel.
#include "diffcomp.h"
#include "panel_plot.h"
#include "vgascreen.h"

namespace diffcomp {

namespace {

enum Panel { kBytes, kReals, kMean, kRealMinusByte, kRealMinusMean, kByteMinusRoundedReal, kPanelCount };

// The colours of every cell: first in lattice order, then in screen order (panel_plot.h).
uint8_t latticeOrder[kPanelCount][kLatticeCells];
uint8_t screenOrder[kPanelCount][kLatticeCells];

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
  panels::Transpose(bytes, screenOrder[kBytes]);
  for (int panel = kReals; panel < kPanelCount; ++panel) panels::Transpose(latticeOrder[panel], screenOrder[panel]);
  panels::Plot<kBytePanel.left, kBytePanel.top>(screenOrder[kBytes]);
  panels::Plot<kRealPanel.left, kRealPanel.top>(screenOrder[kReals]);
  panels::Plot<kMeanPanel.left, kMeanPanel.top>(screenOrder[kMean]);
  panels::Plot<kRealMinusBytePanel.left, kRealMinusBytePanel.top>(screenOrder[kRealMinusByte]);
  panels::Plot<kRealMinusMeanPanel.left, kRealMinusMeanPanel.top>(screenOrder[kRealMinusMean]);
  panels::Plot<kByteMinusRoundedRealPanel.left, kByteMinusRoundedRealPanel.top>(screenOrder[kByteMinusRoundedReal]);
}

}  // namespace diffcomp
