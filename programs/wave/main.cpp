#include "mouseevents.h"
#include "wave_figures.h"
#include "program.h"
#include "tank_settings.h"
#include "wave_loop.h"

int main(int argc, char** argv) {
  RegisterWaveFigures();
  return RunProgram(argc, argv, TankSettings::kName, StartMouseEvents, WaveMain);
}
