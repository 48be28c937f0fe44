// backends.h - the backends behind host::Backend; the start-up is the one place that chooses.
#pragma once

#include <string>

#include "host.h"
#include "options.h"

namespace host {

// The headless machine: no window, virtual time, input from the script (an empty one without).
Backend* CreateHeadlessBackend(const platform::Options& options);
// The SDL2 window. Returns nullptr with `error` set (one line) when no display can be opened.
Backend* CreateWindowBackend(const platform::Options& options, std::string* error);
// The canvas of a web page (WebAssembly builds only).
Backend* CreateWebBackend(const platform::Options& options);

}  // namespace host
