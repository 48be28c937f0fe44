// start.h - the runtime's start-up: reads the platform options, switches the emulated PC on and
// chooses the backend (window, web page or headless machine). Every program calls StartPlatform
// first of all.
#pragma once

#include "pointer_locator.h"

namespace platform {

// Parses the options and starts the chosen backend. Ends the process on a bad option, a bad
// script (status 2) or when no display is available (status 1).
void StartPlatform(int argc, char** argv, const char* programName);

}  // namespace platform
