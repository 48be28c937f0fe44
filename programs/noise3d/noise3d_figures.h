// noise3d_figures.h - noise3d's figures for --figures: the root mean square of the field and of its
// running average over the interior cells, and the count of fields averaged, one row per step.
//
// Reads the model only; draws nothing, changes nothing.
#pragma once

namespace noise3d {

struct NoiseFigures {
  double fieldRms;
  double averageRms;
  double count;
};
NoiseFigures ComputeNoiseFigures();

// The one line of the program's start-up: with --figures, a row after every step.
void RegisterNoiseFigures();

}  // namespace noise3d
