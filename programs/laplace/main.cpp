#include "flow.h"
#include "laplace_figures.h"
#include "mousepoll.h"
#include "program.h"

int main(int argc, char** argv) {
  laplace::RegisterFigures();
  return RunProgram(argc, argv, "laplace", StartMousePoll, laplace::LaplaceMain);
}
