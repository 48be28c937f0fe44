// The wave tank's start-up, main loop and shut-down.
#include "loop.h"

#include <cstdint>

#include "mouseevents.h"
#include "runtime.h"
#include "vgascreen.h"
#include "wave_draw.h"
#include "wave_keys.h"
#include "wave_model.h"

namespace wave {

namespace {

constexpr int16_t kPaletteBarTop = 150;

}  // namespace

void SetUpTank() {
  OpenScreen();
  // Both ramps read the standard colours of the freshly entered mode.
  PaletteTable palette{};
  BlendRamp(0, 127, TankSettings::kLowRampTo, TankSettings::kLowRampFrom, palette);
  BlendRamp(128, 255, TankSettings::kHighRampTo, TankSettings::kHighRampFrom, palette);
  LoadPalette(palette);
  for (int16_t i = 0; i <= 255; ++i) {
    DrawLine(i, kPaletteBarTop, i, 200, static_cast<uint8_t>(i));
  }
  // OpenMouse shows the pointer once; the second show keeps it on screen through the loop's
  // single hide around each picture.
  OpenMouse();
  showHandler();
  TakeGrids();
}

void RunTank() {
  uint8_t key = 0;
  int16_t methodIndex = 0;
  DrawPanel(methodIndex);
  for (;;) {
    tank.method();
    hideHandler();
    DrawTank();
    if (leftButton) {
      StampDisc(pointerX, pointerY, tank.radius);
    }
    showHandler();
    if (!rt::KeyPressed()) continue;
    key = rt::ReadKey();
    HandleKey(key, methodIndex);
    if (!TankSettings::kPanelNeedsRightButton || rightButton) {
      DrawPanel(methodIndex);
    }
    if (key == rt::kEscape) return;
  }
}

void ShutDownTank() {
  ReleaseGrids();
  CloseMouse();
  CloseScreen();
}

void WaveMain() {
  StartWaveTank();
  SetUpTank();
  tank.method = StepFourRandom;
  DrawLabels();
  RunTank();
  ShutDownTank();
  rt::Halt(0);
}

}  // namespace wave
