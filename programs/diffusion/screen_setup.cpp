// The screen, mouse and palette set-up and the shut-down that diffcomp and diffvar share.
#include "screen_setup.h"

#include "mousepoll.h"
#include "runtime.h"
#include "vgascreen.h"

void OpenBench(LatticeSet& set) {
  rt::Randomize();
  ClearLatticeRefs(set);
  OpenScreen();
  CheckMouse();  // ends the program without a driver
  HideMouseCursor();
  PaletteTable palette;
  HuePalette(palette);  // builds, loads, register 0 black
  ClearScreen();
  AllocateLattices(set);
}

void CloseBench(LatticeSet& set) {
  CloseScreen();
  ReleaseLattices(set);
  rt::Halt(0);
}
