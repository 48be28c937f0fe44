// laplace's entry point: the one start-up with the polled mouse.
#include "loop.h"
#include "mousepoll.h"
#include "program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, "laplace", StartMousePoll, laplace::LaplaceMain); }
