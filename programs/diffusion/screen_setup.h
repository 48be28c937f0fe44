// screen_setup.h - the start-up and shut-down the two diffusion benches share: both open the screen,
// the mouse and the hue palette the same way before placing their own held cells, and close them
// the same way after their loop. Calls the screen library, the polled mouse and the runtime.
#pragma once

#include "lattices.h"

// Seeds the generator, clears the lattice references, opens the screen, checks for the mouse
// (ending the program without one), hides its cursor, loads the hue palette with register 0 black,
// clears the screen and takes the lattices (all cells 0).
void OpenBench(LatticeSet& set);
// Back to text mode, the lattices given back, exit with code 0.
[[noreturn]] void CloseBench(LatticeSet& set);
