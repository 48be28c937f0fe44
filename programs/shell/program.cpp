// RunProgram and the module start-up it shares with the in-process tests.
#include "program.h"

#include <cstdlib>

#include "kernel_units.h"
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

// LATTICE_KERNEL_COUNTS=FILE: at the end of the run, which unit each kernel family stepped on and
// how often, so that a test can see that a program started as users start it takes its kernels.
void WriteKernelCounts() {
  if (const char* path = std::getenv("LATTICE_KERNEL_COUNTS"); path != nullptr && *path != '\0') {
    kernel_units::WriteCounts(path);
  }
}

}  // namespace

void StartProgramModules(void (*mouseUnitStart)()) {
  StartMouseHooks();
  StartScreenLibrary();
  platform::SetPointerLocator(LocateCrosshair);
  // Every kernel family the program links steps on the run's unit.
  kernel_units::SetUnit(rt::RunUnit());
  kernel_units::ResetCounts();
  if (mouseUnitStart != nullptr) {
    mouseUnitStart();
  }
}

int RunProgram(int argc, char** argv, const char* name, void (*mouseUnitStart)(), void (*programMain)()) {
  platform::StartPlatform(argc, argv, name);
  std::atexit(WriteKernelCounts);
  StartProgramModules(mouseUnitStart);
  programMain();
  rt::Halt(0);
}
