// program_testing.h - a program's modules started on the in-process test machine, for tests and
// benchmarks (no program links this).
#pragma once

// A fresh headless test machine (platform::StartHeadlessForTest) and then the same modules as
// RunProgram, in its order. The program's own start-up is the caller's.
void StartProgramForTest(void (*mouseUnitStart)() = nullptr, bool mousePresent = true);
