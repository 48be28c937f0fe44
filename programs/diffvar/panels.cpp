// diffvar's picture: five 64 x 64 panels along the top, drawn transposed, and the step counter.
#include "diffvar.h"
#include "runtime.h"
#include "vgascreen.h"

namespace diffvar {

void DrawPanels() {
  const float* real = lattices.realPair.current->cells;
  const uint8_t* roundDown = lattices.bytePairs[kRoundDownPair].current->cells;
  const uint8_t* roundHalfUp = lattices.bytePairs[kRoundHalfUpPair].current->cells;
  const uint8_t* meanPlusOne = lattices.bytePairs[kMeanPlusOnePair].current->cells;
  const uint8_t* randomRound = lattices.bytePairs[kRandomRoundPair].current->cells;
  // Screen row x holds lattice column x; the y loop walks the screen row.
  for (int x = 0; x < kLatticeSide; ++x) {
    const auto row = static_cast<int16_t>(x);
    for (int y = 0; y < kLatticeSide; ++y) {
      const int i = CellIndex(x, y);
      // Trunc cuts towards zero; the colour is its low 8 bits.
      PlotPixel(static_cast<int16_t>(kRealPanelLeft + y), row, static_cast<uint8_t>(rt::Trunc(real[i])));
      PlotPixel(static_cast<int16_t>(kRoundDownPanelLeft + y), row, roundDown[i]);
      PlotPixel(static_cast<int16_t>(kRoundHalfUpPanelLeft + y), row, roundHalfUp[i]);
      PlotPixel(static_cast<int16_t>(kMeanPlusOnePanelLeft + y), row, meanPlusOne[i]);
      PlotPixel(static_cast<int16_t>(kRandomRoundPanelLeft + y), row, randomRound[i]);
    }
  }
}

void ShowStepCount() {
  DrawTextAt(kCounterX, kCounterY, kTextForeground, kTextBackground, rt::FormatInt(stepCount, 6));
}

}  // namespace diffvar
