// session_hooks.h - the session's part in the runtime's poll points and its way out, the one set
// of hooks that every start-up (the platform's, the test machine's) registers. Each piece (the
// run's script, the input log, the figures file) answers for itself whether it is active, so with
// none of them active the hooks change nothing.
#pragma once

#include "machine_internal.h"

namespace platform {

rt::internal::PollHooks SessionHooks();

}  // namespace platform
