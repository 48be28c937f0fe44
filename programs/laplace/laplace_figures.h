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
// current against `next`, which holds the state before the step once the lattices are exchanged.
Figures ComputeFigures();
// Whether ComputeFigures takes 32 cells at a time with AVX2 (the same results); tests clear it to
// cover the plain rows.
#if defined(__x86_64__)
inline bool wideFigureRows = __builtin_cpu_supports("avx2");
#else
inline bool wideFigureRows = false;
#endif

// The one line of the program's start-up: with --figures, a row after every step.
void RegisterFigures();

}  // namespace laplace
