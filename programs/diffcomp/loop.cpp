// diffcomp's start-up, main loop and shut-down.
#include "diffcomp.h"
#include "mousepoll.h"
#include "screen_setup.h"
#include "vgascreen.h"

namespace diffcomp {

void StartDiffcomp() {
  ClearLatticeRefs(lattices);
  lastKey = 0;
  StartBlockAverage();
  ForgetShownTexts();
}

void RunStep() {
  ProbeReadout();
  StepByteLattice(BytePair(), RoundingRule::RandomRound);
  ProbeReadout();
  StepRealLattice(lattices.realPair);
  ProbeReadout();
  UpdateMean(*lattices.mean, lattices.meanCount, *BytePair().current);
  ProbeReadout();
  DrawPanels();
  ShowStatistics();
}

void RunMainLoop() {
  lastKey = 0;
  StartBlockAverage();
  ForgetShownTexts();  // the screen was cleared
  while (lastKey != rt::kEscape) {
    RunStep();
    if (!rt::KeyPressed()) {
      continue;
    }
    // A key without a character arrives as 0 and then its scan code: two keys, one step apart.
    lastKey = rt::ReadKey();
    if (lastKey == rt::kSpace) {
      RestartMean(lattices.meanCount);
    }
    if (lastKey == kPauseKey) {
      // The lattices stand still; the waiting key is read after one more step.
      do {
        ProbeReadout();
      } while (!rt::KeyPressed());
    }
  }
}

void DiffcompMain() {
  OpenBench(lattices);
  PlaceHeldCells();
  RunMainLoop();
  CloseBench(lattices);
}

}  // namespace diffcomp
