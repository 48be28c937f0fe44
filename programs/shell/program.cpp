#include "program.h"

#include "mousehooks.h"
#include "runtime.h"
#include "start.h"
#include "vgascreen.h"

int RunProgram(int argc, char** argv, const char* name, void (*mouseUnitStart)(), void (*programMain)()) {
  platform::StartPlatform(argc, argv, name);
  StartMouseHooks();
  StartScreenLibrary();
  if (mouseUnitStart != nullptr) {
    mouseUnitStart();
  }
  programMain();
  rt::Halt(0);
}
