// The in-process test machine.
#include "testing.h"

#include "figures.h"
#include "headless_backend.h"
#include "input_log.h"
#include "machine_internal.h"
#include "options.h"
#include "pointer_locator.h"
#include "script.h"
#include "session_hooks.h"

namespace platform {

void StartHeadlessForTest(bool mousePresent) {
  internal::ResetOptionsForTest();
  SetPointerLocator(nullptr);
  SetRunScript(nullptr);
  host::SetBackend(host::TestMachineBackend());
  pc::internal::ResetMachine(mousePresent);
  rt::internal::ResetRuntime();
  // The hooks of a run's start-up, with none of the session's pieces active.
  rt::internal::SetPollHooks(SessionHooks());
  StopInputLog();
  figures::internal::Close();
}

}  // namespace platform
