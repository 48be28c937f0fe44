// noise3d's entry point: the one start-up, with no mouse unit.
#include "loop.h"
#include "noise3d_figures.h"
#include "program.h"

int main(int argc, char** argv) {
  noise3d::RegisterNoiseFigures();
  return RunProgram(argc, argv, "noise3d", nullptr, noise3d::NoiseMain);
}
