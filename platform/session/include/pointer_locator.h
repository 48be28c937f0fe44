// pointer_locator.h - where the machine's screen shows its pointer. The screen library draws the
// pointer and the platform never sees it, so the program's start-up registers a locator; when the
// window gives a captured mouse back, the host pointer is put where the locator says.
#pragma once

namespace platform {

// Answers the pointer's place in picture pixels, or false when the screen shows none.
using PointerLocator = bool (*)(int* x, int* y);
// The start-up of every run, and of the test machine, clears it.
void SetPointerLocator(PointerLocator locate);

namespace internal {
// Asks the registered locator; false without one.
bool LocatePointer(int* x, int* y);
}  // namespace internal

}  // namespace platform
