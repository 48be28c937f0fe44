// diffcomp's six panels: the three lattices and three difference maps, each 64 x 64, drawn
// transposed, every pixel through PlotPixel.
#include "diffcomp.h"
#include "vgascreen.h"

namespace diffcomp {

void DrawPanels() {
  const uint8_t* bytes = BytePair().current->cells;
  const float* reals = lattices.realPair.current->cells;
  const float* mean = lattices.mean->cells;
  // Screen row top + x holds lattice column x; the y loop walks along the screen rows.
  for (int16_t x = 0; x < kPanelSide; ++x) {
    for (int16_t y = 0; y < kPanelSide; ++y) {
      const int i = CellIndex(x, y);
      const uint8_t b = bytes[i];
      const float r = reals[i];
      const float m = mean[i];
      PlotPixel(kBytePanel.left + y, kBytePanel.top + x, b);
      PlotPixel(kRealPanel.left + y, kRealPanel.top + x, RealColour(r));
      PlotPixel(kMeanPanel.left + y, kMeanPanel.top + x, RealColour(m));
      PlotPixel(kRealMinusBytePanel.left + y, kRealMinusBytePanel.top + x, RealMinusByteColour(r, b));
      PlotPixel(kRealMinusMeanPanel.left + y, kRealMinusMeanPanel.top + x, RealMinusMeanColour(r, m));
      PlotPixel(kByteMinusRoundedRealPanel.left + y, kByteMinusRoundedRealPanel.top + x,
                ByteMinusRoundedRealColour(b, r));
    }
  }
}

}  // namespace diffcomp
