// The wave tank's entry point (wave100 or wave320 by the build): the one start-up with the event mouse.
#include "loop.h"
#include "mouseevents.h"
#include "wave_figures.h"
#include "program.h"
#include "tank_settings.h"

int main(int argc, char** argv) {
  wave::RegisterWaveFigures();
  return RunProgram(argc, argv, wave::TankSettings::kName, StartMouseEvents, wave::WaveMain);
}
