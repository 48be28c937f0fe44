// laplace_figures.h - laplace's figures for --figures: how much the last relaxation step changed
// the free cells inside the frame, and their mean value, one row per step.
//
// Reads the lattices, the frame and the step counter only; draws nothing, changes nothing.
#pragma once

#include <cstdint>

namespace laplace {

struct Figures {
  int largestChange;  // largest |current - before the step| over the free interior cells
  double meanChange;  // mean of it
  double meanValue;   // mean value of the free interior cells
  int64_t freeCells;
};
// current against `next`, which holds the state before the step once the lattices are exchanged,
// on the vector unit the step runs on (RelaxUnit); every unit gives the same figures.
Figures ComputeFigures();

// The one line of the program's start-up: with --figures, a row after every step.
void RegisterFigures();

}  // namespace laplace
