// RunProgram and the module start-up it shares with the in-process tests.
#include "program.h"

#include "mousehooks.h"
#include "runtime.h"
#include "start.h"
#include "vgascreen.h"

void StartProgramModules(void (*mouseUnitStart)()) {
  StartMouseHooks();
  StartScreenLibrary();
  if (mouseUnitStart != nullptr) {
    mouseUnitStart();
  }
}

void StartProgramForTest(void (*mouseUnitStart)(), bool mousePresent) {
  platform::StartHeadlessForTest(mousePresent);
  StartProgramModules(mouseUnitStart);
}

int RunProgram(int argc, char** argv, const char* name, void (*mouseUnitStart)(), void (*programMain)()) {
  platform::StartPlatform(argc, argv, name);
  StartProgramModules(mouseUnitStart);
  programMain();
  rt::Halt(0);
}
