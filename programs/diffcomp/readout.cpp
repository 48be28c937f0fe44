// diffcomp's numbers: the change statistics after every step and the readout of the cell under
// the mouse pointer. All text is colour 10 on 1, so each character covers its cell.
#include "diffcomp.h"
#include "mousepoll.h"
#include "vgascreen.h"

namespace diffcomp {

namespace {

constexpr std::string_view kBlankLine = "            ";  // twelve blanks cover 96 pixels

enum class ProbeValue { Byte, Real, Mean, RealMinusByte, RealMinusMean, ByteMinusRoundedReal };

struct ProbePanel {
  PanelPlace place;
  std::string_view line1;
  std::string_view line2;
  ProbeValue value;
};

// The labels are drawn as they are: a shorter one leaves the end of the text drawn before it.
constexpr ProbePanel kProbePanels[] = {
    {kBytePanel, "Entier    ", kBlankLine, ProbeValue::Byte},
    {kRealPanel, "Reel      ", kBlankLine, ProbeValue::Real},
    {kMeanPanel, "Moyenne   ", kBlankLine, ProbeValue::Mean},
    {kRealMinusBytePanel, "Reel -", "Entier    ", ProbeValue::RealMinusByte},
    {kRealMinusMeanPanel, "Reel -", "Moyenne   ", ProbeValue::RealMinusMean},
    {kByteMinusRoundedRealPanel, "Entier", "variation", ProbeValue::ByteMinusRoundedReal},
};

double CellValue(ProbeValue kind, int i) {
  const double b = BytePair().current->cells[i];
  const double r = lattices.realPair.current->cells[i];
  const double m = lattices.mean->cells[i];
  switch (kind) {
    case ProbeValue::Byte:
      return b;
    case ProbeValue::Real:
      return r;
    case ProbeValue::Mean:
      return m;
    case ProbeValue::RealMinusByte:
      return r - b;
    case ProbeValue::RealMinusMean:
      return r - m;
    case ProbeValue::ByteMinusRoundedReal:
      return b - static_cast<double>(rt::Round(r));
  }
  return 0.0;
}

void DrawLine(int16_t y, std::string_view text) {
  DrawTextAt(175, y, kTextForeground, kTextBackground, text);
}

}  // namespace

ProbeLines ProbeAt(int px, int py) {
  ProbeLines lines;
  lines.line1 = kBlankLine;
  lines.line2 = kBlankLine;
  for (const ProbePanel& panel : kProbePanels) {
    const int x = py - panel.place.top;
    const int y = px - panel.place.left;
    if (x >= 0 && x < kPanelSide && y >= 0 && y < kPanelSide) {
      lines.overPanel = true;
      lines.line1 = panel.line1;
      lines.line2 = panel.line2;
      lines.value = CellValue(panel.value, CellIndex(x, y));
      break;
    }
  }
  return lines;
}

void ProbeReadout() {
  ReadMouse();  // the buttons and the result are not used
  const int px = pollX / 2;
  const int py = pollY;
  // Taking the crosshair off first makes it reappear on top of freshly drawn panels.
  DrawCrosshair(-1, -1, kCrosshairColour);
  DrawCrosshair(static_cast<int16_t>(px), static_cast<int16_t>(py), kCrosshairColour);
  const ProbeLines lines = ProbeAt(px, py);
  DrawLine(135, lines.line1);
  DrawLine(145, lines.line2);
  if (lines.overPanel) {
    DrawLine(165, rt::FormatReal(lines.value, 5, 2));
  } else {
    DrawLine(165, kBlankLine);
  }
}

void ShowStatistics() {
  const int16_t net = NetByteChange(BytePair());
  DrawTextAt(100, 10, kTextForeground, kTextBackground, rt::FormatInt(net, 6));
  DrawTextAt(180, 10, kTextForeground, kTextBackground, rt::FormatInt(MaxByteChange(BytePair()), 6));
  DrawTextAt(100, 20, kTextForeground, kTextBackground,
             rt::FormatReal(TotalRealChange(lattices.realPair), 6, 2));
  DrawTextAt(180, 20, kTextForeground, kTextBackground,
             rt::FormatReal(MaxRealChange(lattices.realPair), 6, 2));
  if (FoldIntoBlockAverage(net)) {
    DrawTextAt(100, 30, kTextForeground, kTextBackground, rt::FormatReal(blockAverage, 6, 2));
  }
}

}  // namespace diffcomp
