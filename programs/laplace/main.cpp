// laplace's entry point: the one start-up with the polled mouse.
#include "laplace_figures.h"
#include "loop.h"
#include "mousepoll.h"
#include "program.h"

int main(int argc, char** argv) {
  laplace::RegisterFigures();
  return RunProgram(argc, argv, "laplace", StartMousePoll, laplace::LaplaceMain);
}
