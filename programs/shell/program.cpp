// RunProgram and the module start-up it shares with the in-process tests.
#include "program.h"

#include "mousehooks.h"
#include "runtime.h"
#include "start.h"
#include "vgascreen.h"

namespace {

// The screen library draws the machine's pointer: its crosshair's centre while it stands on the
// picture. The wave programs keep their pointer shown at every poll point (their loop's second
// show), so there it is where the event mouse's motion has put it; a parked crosshair (hidden,
// or never drawn) shows no pointer.
bool LocateCrosshair(int* x, int* y) {
  if (crosshairX < 0 || crosshairY < 0 || crosshairX > pointerMaxX || crosshairY > pointerMaxY) return false;
  *x = crosshairX;
  *y = crosshairY;
  return true;
}

}  // namespace

void StartProgramModules(void (*mouseUnitStart)()) {
  StartMouseHooks();
  StartScreenLibrary();
  platform::SetPointerLocator(LocateCrosshair);
  if (mouseUnitStart != nullptr) {
    mouseUnitStart();
  }
}

int RunProgram(int argc, char** argv, const char* name, void (*mouseUnitStart)(), void (*programMain)()) {
  platform::StartPlatform(argc, argv, name);
  StartProgramModules(mouseUnitStart);
  programMain();
  rt::Halt(0);
}
