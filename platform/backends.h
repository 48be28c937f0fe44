// backends.h - the backends behind host::Backend; start.cpp is the one place that chooses.
#pragma once

#include <string>

#include "host.h"
#include "start.h"

namespace host {

// The headless machine: no window, virtual time, input from the script (may be empty).
Backend* CreateHeadlessBackend(const platform::Options& options);
// The SDL2 window. Returns nullptr with `error` set (one line) when no display can be opened.
Backend* CreateWindowBackend(const platform::Options& options, std::string* error);
// The canvas of a web page (WebAssembly builds only).
Backend* CreateWebBackend(const platform::Options& options);
// Presents what changed on the machine's screen at once, as a poll point would, and waits until
// the window shows it (benchmarks); nothing without a window.
void PresentWindowNow();
// Presents the window has made since it opened (benchmarks).
double WindowPresentCount();

}  // namespace host
