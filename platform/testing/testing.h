// testing.h - hooks for the platform's tests and benchmarks, kept out of the programs' reach.
#pragma once

namespace platform {

// A fresh headless machine with no script (polls never end the run), all platform state reset
// (options, pointer locator, picture, registers, mouse driver, keyboard, generator, blocks).
void StartHeadlessForTest(bool mousePresent = true);

}  // namespace platform
