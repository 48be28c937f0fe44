// platform_internal.h - what the platform's own files share and no other module calls: the
// start-up resets of each part and the few queries the backends make.
#pragma once

#include <cstddef>
#include <cstdint>

#include "start.h"

namespace pc::internal {
// The machine as just switched on: picture 0, registers 0, text mode, driver reset, host pointer
// at the picture's centre, no buttons down, no events waiting.
void ResetMachine(bool mousePresent);
// True while a mouse event handler runs (poll points then answer without polling).
bool DeliveringEvents();
}  // namespace pc::internal

namespace rt::internal {
// Keyboard empty, generator at its initial state, no blocks held, heap limit back to the PC's.
void ResetRuntime();
// A keystroke (or the second half of one) waits.
bool KeyWaiting();
inline constexpr std::size_t kDefaultHeapLimit = 655360;
}  // namespace rt::internal

namespace platform::internal {
// Options back to their defaults, program name "test" (the in-process test machine).
void ResetOptionsForTest();
// Records what StartPlatform parsed.
void SetCurrentOptions(const Options& options, const char* programName);
// Asks the registered pointer locator; false without one.
bool LocatePointer(int* x, int* y);
}  // namespace platform::internal
