// program.h - the one way every program starts, in this order: the runtime's start-up (platform
// options and backend), MouseHooks' and StartScreenLibrary's start-up, the kernel families' unit
// (kernel_units.h), the start-up of the mouse
// unit the program uses (StartMousePoll or StartMouseEvents, or none), then the program's own
// code. The program ends itself with rt::Halt(0); returning from it ends with 0 too.
//
//   int main(int argc, char** argv) {
//     return RunProgram(argc, argv, "wave100", StartMouseEvents, WaveMain);
//   }
//
// The mouse unit is passed in, so a program links only the unit it uses.
#pragma once

int RunProgram(int argc, char** argv, const char* name, void (*mouseUnitStart)(), void (*programMain)());

// What RunProgram starts between the runtime and the program's code: MouseHooks, the screen
// library, every kernel family on the run's vector unit, then `mouseUnitStart` unless it is null.
void StartProgramModules(void (*mouseUnitStart)());
