// diffvar's entry point: the one start-up with the polled mouse.
#include "diffvar.h"
#include "diffvar_figures.h"
#include "mousepoll.h"
#include "program.h"

int main(int argc, char** argv) {
  diffvar::RegisterFigures();
  return RunProgram(argc, argv, "diffvar", StartMousePoll, diffvar::DiffvarMain);
}
