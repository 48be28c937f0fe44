#include "noise3d_figures.h"
#include "noise_loop.h"
#include "program.h"

int main(int argc, char** argv) {
  RegisterNoiseFigures();
  return RunProgram(argc, argv, "noise3d", nullptr, NoiseMain);
}
