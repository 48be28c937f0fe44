// noise3d's start-up, loop of steps and shut-down.
#include "loop.h"

#include "noise_model.h"
#include "noise_views.h"
#include "runtime.h"
#include "vgascreen.h"

namespace noise3d {

void RunNoise() {
  for (;;) {
    AddNoise();
    Smooth();
    AccumulateAverage();
    DrawFieldPanels();
    if (rt::KeyPressed()) {
      const uint8_t key = rt::ReadKey();
      if (key == rt::kSpace) {
        // The key that ends the pause stays queued for the next pass.
        while (!rt::KeyPressed()) {
        }
      } else if (key == rt::kEscape) {
        return;
      }
    }
  }
}

void NoiseMain() {
  OpenScreen();
  rt::Randomize();
  PaletteTable palette;
  HuePalette(palette);
  SetColourRegister(0, 0, 0, 0);
  ClearScreen();
  MakeViewImage();
  InitModel();
  RunNoise();
  FreeModel();
  ReleaseImage(viewImage);
  CloseScreen();
  rt::Halt(0);
}

}  // namespace noise3d
