// diffcomp_figures.h - diffcomp's figures for --figures: how far the byte lattice and its running
// mean lie from the real lattice over the free interior cells, and the four change statistics of
// the screen, one row per step (the total real change summed in wider precision than the
// screen's, which may differ from it in the last bits of a 4-byte real).
//
// Reads the lattices and the block average only; draws nothing, changes nothing.
#pragma once

#include <cstdint>

namespace diffcomp {

struct Figures {
  double meanRealMinusByte;     // mean |real - byte|
  double largestRealMinusByte;  // largest |real - byte|
  double meanRealMinusMean;     // mean |real - mean|
  int16_t netByteChange;
  int16_t maxByteChange;
  float totalRealChange;
  float maxRealChange;
  int16_t meanCount;
};
Figures ComputeFigures();

// The one line of the program's start-up: with --figures, a row after every step.
void RegisterFigures();

}  // namespace diffcomp
