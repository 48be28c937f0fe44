/*
 * Puts a headless machine under the module start-up shared with RunProgram.
 */
#include "program_testing.h"

#include "program.h"
#include "testing.h"

void StartProgramForTest(void (*mouseUnitStart)(), bool mousePresent) {
  platform::StartHeadlessForTest(mousePresent);
  // Null starts no mouse unit.
  StartProgramModules(mouseUnitStart);
}
