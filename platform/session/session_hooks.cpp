// The session's hooks: the figures' rows at each step, the polls counted by the script and the
// input log, the input logged, and what the run wrote finished on the way out.
#include "session_hooks.h"

#include <string>

#include "figures.h"
#include "input_log.h"
#include "options.h"
#include "script.h"

namespace platform {
namespace {

// The script first, so that what it types is logged at this poll.
void CountPoll(host::PollKind kind) {
  if (Script* script = RunScript(); script != nullptr) script->CountPoll(kind);
  CountPollInInputLog();
}

// On every way out: the figures' rows and the saved script written whole.
bool FinishRun() {
  bool whole = figures::internal::Flush();
  if (const std::string& path = CurrentOptions().saveScriptPath; !path.empty() && !SaveSession(path)) whole = false;
  return whole;
}

}  // namespace

rt::internal::PollHooks SessionHooks() {
  return {.stepWriter = figures::internal::StepWriter(),
          .poll = CountPoll,
          .emptyRead = CountPollInInputLog,
          .input = NoteInputInInputLog,
          .haltCheck = FinishRun};
}

}  // namespace platform
