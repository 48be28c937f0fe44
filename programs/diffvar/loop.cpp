// diffvar's start-up, main loop and shut-down.
#include "diffvar.h"
#include "mousepoll.h"
#include "runtime.h"
#include "screen_setup.h"
#include "vgascreen.h"

namespace diffvar {

void StartDiffvar() {
  ClearLatticeRefs(lattices);
  stepCount = 0;
  lastKey = 0;
}

void RunStep() {
  StepLattices();
  stepCount = static_cast<int16_t>(stepCount + 1);
  ShowStepCount();
  DrawPanels();
}

void RunMainLoop() {
  lastKey = 0;
  while (lastKey != rt::kEscape) {
    RunStep();
    if (!rt::KeyPressed()) {
      continue;
    }
    lastKey = rt::ReadKey();  // every other key is read and ignored
  }
}

void DiffvarMain() {
  OpenBench(lattices);
  PlaceHeldCell();
  RunMainLoop();
  CloseBench(lattices);
}

}  // namespace diffvar
