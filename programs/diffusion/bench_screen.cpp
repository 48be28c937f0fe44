#include "bench_screen.h"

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
