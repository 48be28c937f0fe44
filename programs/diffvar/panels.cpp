// diffvar's picture: five 64 x 64 panels along the top, drawn transposed, and the step counter.
#include "diffvar.h"
#include "panel_plot.h"
#include "runtime.h"
#include "vgascreen.h"

namespace diffvar {

namespace {

// The real lattice's colours in lattice order, and every panel in screen order (panel_plot.h).
uint8_t realColours[kLatticeCells];
uint8_t screenOrder[5][kLatticeCells];

}  // namespace

void DrawPanels() {
  const float* __restrict real = lattices.realPair.current->cells;
  // The colour is the low 8 bits of the value cut towards zero (rt::Trunc). The lattice holds
  // values from 0 to 255, where a cut to 32 bits, which the vector unit makes, is the same.
  for (int i = 0; i < kLatticeCells; ++i) realColours[i] = static_cast<uint8_t>(static_cast<int32_t>(real[i]));
  panels::Transpose(realColours, screenOrder[0]);
  panels::Transpose(lattices.bytePairs[kRoundDownPair].current->cells, screenOrder[1]);
  panels::Transpose(lattices.bytePairs[kRoundHalfUpPair].current->cells, screenOrder[2]);
  panels::Transpose(lattices.bytePairs[kMeanPlusOnePair].current->cells, screenOrder[3]);
  panels::Transpose(lattices.bytePairs[kRandomRoundPair].current->cells, screenOrder[4]);
  panels::Plot<kRealPanelLeft, 0>(screenOrder[0]);
  panels::Plot<kRoundDownPanelLeft, 0>(screenOrder[1]);
  panels::Plot<kRoundHalfUpPanelLeft, 0>(screenOrder[2]);
  panels::Plot<kMeanPlusOnePanelLeft, 0>(screenOrder[3]);
  panels::Plot<kRandomRoundPanelLeft, 0>(screenOrder[4]);
}

void ShowStepCount() {
  DrawTextAt(kCounterX, kCounterY, kTextForeground, kTextBackground, rt::FormatInt(stepCount, 6));
}

}  // namespace diffvar
