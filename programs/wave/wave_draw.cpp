// The wave tank's picture, label column and value panel.
#include "wave_draw.h"

#include <cstring>
#include <string_view>

#include "mouseevents.h"
#include "pc.h"
#include "runtime.h"
#include "vgascreen.h"
#include "wave_model.h"

namespace wave {

namespace {

constexpr int16_t kLabelColumn = 130;
constexpr int16_t kValueColumn = 138;
constexpr uint8_t kLabelColour = 127;
constexpr uint8_t kBackground = 1;
constexpr int kValueWidth = 10;

// DrawTank's block copy moves kGridBytes, so any other lattice size would leave old pixels or run
// past the picture.
static_assert(!TankSettings::kBlockCopyPicture || kGridBytes == pc::kPictureBytes);

struct Label {
  int16_t row;
  std::string_view text;
};
// Rows are tied to DrawPanel: each of the first six labels has its value ten rows lower (label 10,
// value 20); the last two have none.
constexpr Label kLabels[] = {
    {10, "Amorti        (+a -A): "}, {30, "aMplitude max (+m -M): "}, {50, "Pulsation     (+P -p): "},
    {70, "Rayon         (+r -R): "}, {90, "methode       (c   C): "}, {110, "Bouclier      (+b -B): "},
    {130, "(espace)---->pas a pas"}, {140, "(echap)----->sortie"},
};

void DrawValue(int16_t row, std::string_view text) {
  DrawTextAt(kValueColumn, row, TankSettings::kValueColour, TankSettings::kValueBackground, text);
}

}  // namespace

void DrawLabels() {
  for (const Label& label : kLabels) {
    DrawTextAt(kLabelColumn, label.row, kLabelColour, kBackground, label.text);
  }
}

// methodIndex goes unchecked into methodTable, so the caller must keep it in range.
void DrawPanel(int16_t methodIndex) {
  hideHandler();
  DrawValue(20, rt::FormatInt(tank.dampingDivisor, kValueWidth));
  DrawValue(40, rt::FormatReal(tank.amplitude, kValueWidth, 2));
  DrawValue(60, rt::FormatReal(tank.pulsation, kValueWidth, 2));
  DrawValue(80, rt::FormatInt(tank.radius, kValueWidth));
  DrawValue(100, methodTable[methodIndex].name);
  DrawValue(120, rt::FormatInt(tank.shieldMode, kValueWidth));
  showHandler();
}

void DrawTank() {
  // The block copy takes signed cells over as raw bytes: 0 shows as colour 0, -1 as colour 255.
  if constexpr (TankSettings::kBlockCopyPicture) {
    // The lattice has the picture's layout: one block copy shows the whole step.
    std::memcpy(pc::Picture(), tank.current->cells, kGridBytes);
  } else {
    const Cell* cells = tank.current->cells;
    // Nests inside RunTank's own hide and show, so this pair must stay balanced.
    hideHandler();
    for (int16_t x = 0; x < kTankWidth; ++x) {
      for (int16_t y = 0; y < kTankHeight; ++y) {
        // The cast wraps modulo 256: with offset 127, a cell of -127 gives 0, 128 gives 255 and
        // 129 gives 0 again.
        PlotPixel(x, y, static_cast<uint8_t>(cells[CellIndex(x, y)] + TankSettings::kColourOffset));
      }
    }
    showHandler();
  }
}

}  // namespace wave
