// loop.h - start-up, main loop and shut-down of the wave tank program.
#pragma once

namespace wave {

// Screen, palette, palette bar, mouse, lattices and tank state.
void SetUpTank();
// One step, one picture and a stamp while the left button is down at every pass; keys between
// passes. Returns after Escape.
void RunTank();
// Lattices back, mouse stopped, text mode.
void ShutDownTank();
// The program: set up, labels, loop, shut down, exit 0.
void WaveMain();

}  // namespace wave
