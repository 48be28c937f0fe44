// diffcomp's entry point: the one start-up with the polled mouse.
#include "diffcomp.h"
#include "diffcomp_figures.h"
#include "mousepoll.h"
#include "program.h"

int main(int argc, char** argv) {
  diffcomp::RegisterFigures();
  return RunProgram(argc, argv, "diffcomp", StartMousePoll, diffcomp::DiffcompMain);
}
