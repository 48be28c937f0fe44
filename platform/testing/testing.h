// testing.h - hooks for the platform's tests and benchmarks, kept out of the programs' reach.
#pragma once

namespace platform {

// A fresh headless machine with no script (polls never end the run), all platform state reset
// (options, pointer locator, picture, registers, mouse driver, keyboard, generator, blocks, no
// input log, no figures file) and the session's hooks registered as a run's start-up does.
void StartHeadlessForTest(bool mousePresent = true);

}  // namespace platform

namespace host {

// The window (native builds): presents what changed on the machine's screen at once, as a poll
// point would, and waits until the window shows it; nothing without a window.
void PresentWindowNow();
// Presents the window has made since it opened.
double WindowPresentCount();

}  // namespace host
