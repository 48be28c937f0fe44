// diffvar_figures.h - diffvar's figures for --figures: how far each byte rule strays from the real
// lattice, over the interior cells other than the held source, one row per step.
//
// Reads the lattices and stepCount only; draws nothing, changes nothing.
#pragma once

#include <cstdint>

namespace diffvar {

struct RuleError {
  double mean;  // mean of (byte - real)
  double rms;   // root mean square of (byte - real)
};
struct Figures {
  RuleError rules[4];  // in the order of the byte pairs: RandomRound, RoundDown, RoundHalfUp, MeanPlusOne
  double realMean;
};
Figures ComputeFigures();

// The one line of the program's start-up: with --figures, a row after every step.
void RegisterFigures();

}  // namespace diffvar
