// diffcomp's numbers: the change statistics after every step and the readout of the cell under
// the mouse pointer. All text is colour 10 on 1, so each character covers its cell.
//
// Every text is drawn again only when it would change the picture: when it differs from the text
// drawn there last, or when the crosshair has drawn or put back pixels over it since. Nothing else
// draws over the texts (the panels lie apart from them), so skipping the other draws leaves the
// picture exactly as drawing them would.
#include <algorithm>

#include "diffcomp.h"
#include "mousepoll.h"
#include "vgascreen.h"

namespace diffcomp {

namespace {

constexpr std::string_view kBlankLine = "            ";  // twelve blanks cover 96 pixels

// ---- Texts on screen ----------------------------------------------------------------------------

// A place for a text and what was drawn there last.
struct ShownText {
  int16_t x;
  int16_t y;
  bool shown = false;       // the text below is on the screen as it was drawn
  bool fromNumber = false;  // it is the formatting of `number`
  double number = 0.0;
  uint8_t length = 0;
  char text[sizeof(rt::NumberText::text)] = {};
};

enum Place { kLine1, kLine2, kLine3, kNetByte, kMaxByte, kTotalReal, kMaxReal, kBlockAverage, kPlaceCount };
constexpr int16_t kPlaceCorner[kPlaceCount][2] = {
    {175, 135}, {175, 145}, {175, 165}, {100, 10}, {180, 10}, {100, 20}, {180, 20}, {100, 30},
};
ShownText shownTexts[kPlaceCount];

// The crosshair reaches 3 pixels from its centre; a text covers its 8 x 8 character cells.
bool Overlaps(const ShownText& place, int left, int top, int right, int bottom) {
  return place.x <= right && place.x + 8 * place.length - 1 >= left && place.y <= bottom && place.y + 7 >= top;
}

void Disturb(int left, int top, int right, int bottom) {
  for (ShownText& place : shownTexts) {
    if (place.shown && Overlaps(place, left, top, right, bottom)) place.shown = false;
  }
}

// The crosshair at (x, y) draws or puts back pixels there.
void DisturbAroundCrosshair(int x, int y) { Disturb(x - 3, y - 3, x + 3, y + 3); }

void Show(Place at, std::string_view text) {
  ShownText& place = shownTexts[at];
  if (place.shown && text == std::string_view(place.text, place.length)) {
    return;
  }
  if (place.shown && text.size() == place.length) {
    // Each character covers its cell, so only the cells whose character changed are drawn.
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] != place.text[k]) {
        DrawGlyph(static_cast<int16_t>(place.x + 8 * static_cast<int>(k)), place.y, kTextForeground, kTextBackground,
                  static_cast<uint8_t>(text[k]));
      }
    }
  } else {
    DrawTextAt(place.x, place.y, kTextForeground, kTextBackground, text);
  }
  const auto length = static_cast<uint8_t>(std::min(text.size(), sizeof place.text));
  // What this draw covered of the other texts is no longer theirs.
  place.length = length;
  place.shown = false;
  Disturb(place.x, place.y, place.x + 8 * length - 1, place.y + 7);
  std::copy_n(text.data(), length, place.text);
  place.shown = text.size() <= sizeof place.text;
  place.fromNumber = false;
}

// A number formatted by `format` (a pure function of the number) is formatted and drawn only when
// the number changed.
template <class Format>
void ShowNumber(Place at, double number, Format format) {
  const ShownText& place = shownTexts[at];
  if (place.shown && place.fromNumber && place.number == number) {
    return;
  }
  Show(at, format(number));
  shownTexts[at].fromNumber = true;
  shownTexts[at].number = number;
}

void ShowReal(Place at, double number, int width) {
  ShowNumber(at, number, [width](double v) { return rt::FormatReal(v, width, 2); });
}
void ShowInt(Place at, int number) {
  ShowNumber(at, number, [](double v) { return rt::FormatInt(static_cast<int64_t>(v), 6); });
}

// ---- Readout --------------------------------------------------------------------------------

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
  const float real = lattices.realPair.current->cells[i];
  const double r = real;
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
      return b - static_cast<double>(RoundedReal(real));
  }
  return 0.0;
}

// The texts never reach into a panel, whatever their length (numbers of up to twelve characters
// at the statistics, lines of twelve in the readout), so drawing the panels disturbs none.
constexpr bool ApartFromThePanels() {
  for (const auto& corner : kPlaceCorner) {
    for (const ProbePanel& panel : kProbePanels) {
      const PanelPlace p = panel.place;
      const bool apart = corner[0] > p.left + kPanelSide - 1 || corner[0] + 8 * 12 - 1 < p.left ||
                         corner[1] > p.top + kPanelSide - 1 || corner[1] + 7 < p.top;
      if (!apart) return false;
    }
  }
  return true;
}
static_assert(ApartFromThePanels());

}  // namespace

void ForgetShownTexts() {
  for (int at = 0; at < kPlaceCount; ++at) {
    shownTexts[at] = ShownText{kPlaceCorner[at][0], kPlaceCorner[at][1]};
  }
}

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
  DisturbAroundCrosshair(crosshairX, crosshairY);
  DrawCrosshair(-1, -1, kCrosshairColour);
  DrawCrosshair(static_cast<int16_t>(px), static_cast<int16_t>(py), kCrosshairColour);
  DisturbAroundCrosshair(crosshairX, crosshairY);
  const ProbeLines lines = ProbeAt(px, py);
  Show(kLine1, lines.line1);
  Show(kLine2, lines.line2);
  if (lines.overPanel) {
    ShowReal(kLine3, lines.value, 5);
  } else {
    Show(kLine3, kBlankLine);
  }
}

void ShowStatistics() {
  const ByteChange bytes = ByteChanges(BytePair());
  ShowInt(kNetByte, bytes.net);
  ShowInt(kMaxByte, bytes.largest);
  const RealChange reals = RealChanges(lattices.realPair);
  ShowReal(kTotalReal, reals.total, 6);
  ShowReal(kMaxReal, reals.largest, 6);
  if (FoldIntoBlockAverage(bytes.net)) {
    ShowReal(kBlockAverage, blockAverage, 6);
  }
}

}  // namespace diffcomp
