// wave_figures.h - the wave tank's figures for --figures: the parameters and a discrete energy of
// the wave, one row per step. The parameters are the panel's: method (its place in the method
// table), damping divisor, amplitude, pulsation, disc size (the stamp's "Rayon") and shield
// (0 none, 1 wall, 2 ring); the new columns come last, so that the earlier keep their places.
//
//   kinetic   = sum over all cells of (current - previous)^2
//   potential = sum over all pairs of side neighbours (x, y)-(x+1, y) and (x, y)-(x, y+1) of
//               (current - current')^2; the rim is at rest at 0, so pairs with it count too
//   energy    = kinetic + potential
//
// Reads the tank only; draws nothing, changes nothing.
#pragma once

#include <cstdint>

namespace wave {

struct WaveEnergy {
  int64_t kinetic;
  int64_t potential;
};
WaveEnergy ComputeWaveEnergy();
// The position of tank.method in the method table.
int CurrentMethodIndex();

// The one line of the program's start-up: with --figures, a row after every step.
void RegisterWaveFigures();

}  // namespace wave
