// The runtime's start-up: options, script, a freshly switched-on machine, then the backend.
#include "start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends.h"
#include "figures.h"
#include "machine_internal.h"
#include "options.h"
#include "runtime.h"
#include "script.h"

namespace platform {

namespace {

// Every poll point but delays counts for the run's script, whichever backend runs.
void CountScriptPoll(host::PollKind kind) {
  if (Script* script = RunScript(); script != nullptr) script->CountPoll(kind);
}

}  // namespace

void StartPlatform(int argc, char** argv, const char* programName) {
  const Options options = ParseOptions(argc, argv, programName);
  internal::SetCurrentOptions(options, programName);
  SetPointerLocator(nullptr);

  // The whole script is checked before anything opens.
  static Script script;
  const bool scripted = !options.scriptPath.empty();
  if (scripted) {
    std::string error;
    if (!script.Load(options.scriptPath, &error)) {
      if (error.starts_with("script:")) {
        std::fprintf(stderr, "%s\n", error.c_str());
      } else {
        std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
      }
      std::exit(2);
    }
  }
  SetRunScript(scripted ? &script : nullptr);

  pc::internal::ResetMachine(!options.noMouse);
  rt::internal::ResetRuntime();
  rt::internal::SetSeedOption(options.seed);
  if (options.seed) {
    rt::SetRandomSeed(*options.seed);
  }
  rt::internal::SetPollObserver(CountScriptPoll);
  if (!options.figuresPath.empty() && !figures::internal::Open(options.figuresPath.c_str(), programName)) {
    std::exit(2);
  }

  host::Backend* backend = nullptr;
  if (options.headless) {
    backend = host::CreateHeadlessBackend(options);
  } else {
#ifdef __EMSCRIPTEN__
    backend = host::CreateWebBackend(options);
#else
    std::string error;
    backend = host::CreateWindowBackend(options, &error);
    if (backend == nullptr) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
#endif
  }
  host::SetBackend(backend);
  if (scripted) {
    script.Start();
  }
}

}  // namespace platform
