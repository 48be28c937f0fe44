// headless_backend.h - what the headless machine offers besides its factory (backends.h).
#pragma once

#include "host.h"

namespace host {

// The headless backend started afresh as the in-process test machine: no script, so its polls
// never end the run; tests feed input through host.h.
Backend* TestMachineBackend();

}  // namespace host
