// window_backend.h - what the window offers besides its factory (backends.h): its state while it
// is open, for the test hooks (platform/testing) that present on demand.
#pragma once

#include "window_state.h"

namespace host {

// The open window's state, or nullptr.
windowparts::WindowHost* OpenWindow();

}  // namespace host
