// window_backend.h - what the window offers besides its factory (backends.h): presenting on
// demand, for the window benchmark.
#pragma once

namespace host {

// Presents what changed on the machine's screen at once, as a poll point would, and waits until
// the window shows it; nothing without a window.
void PresentWindowNow();
// Presents the window has made since it opened.
double WindowPresentCount();

}  // namespace host
