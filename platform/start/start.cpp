// The runtime's start-up: options, script, a freshly switched-on machine, then the backend.
#include "start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "backends.h"
#include "draw_lanes.h"
#include "figures.h"
#include "input_log.h"
#include "machine_internal.h"
#include "options.h"
#include "runtime.h"
#include "script.h"
#include "session_hooks.h"

namespace platform {

namespace {

// The target of --save-script can be written (as --figures checks its file at the start).
bool CanWrite(const std::string& path, const char* programName) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: cannot write the script file %s: %s\n", programName, path.c_str(), std::strerror(errno));
    return false;
  }
  std::fclose(file);
  return true;
}

// The target of --record, checked before the run so that a recording never fails at its end: a
// GIF's name, not a folder, in a folder where its temporary file can be made.
bool CanRecordInto(const std::string& path, const char* programName) {
  const auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "%s: cannot record into %s: %s\n", programName, path.c_str(), why.c_str());
    return false;
  };
  std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending != ".gif") return fail("a recording is an animated GIF: name it FILE.gif");
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return fail("it is a folder");
  const std::string probe = path + ".part";
  const bool existed = access(probe.c_str(), F_OK) == 0;
  std::FILE* file = std::fopen(probe.c_str(), "ab");
  if (file == nullptr) return fail(std::strerror(errno));
  std::fclose(file);
  if (!existed) std::remove(probe.c_str());
  return true;
}

}  // namespace

void StartPlatform(int argc, char** argv, const char* programName) {
  rt::internal::SetProgramName(programName);  // first: every message names the program
  Options options = ParseOptions(argc, argv, programName);
  SetPointerLocator(nullptr);

  // The whole script is checked before anything opens; a saved session's options come with it.
  static Script script;
  bool scripted = !options.scriptPath.empty();
  if (scripted) {
    std::string error;
    if (!script.Load(options.scriptPath, &error)) {
      std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
      std::exit(2);
    }
    const std::vector<std::string_view> words(script.SessionOptions().begin(), script.SessionOptions().end());
    if (!TakeSessionOptions(words, argc, argv, &options, &error)) {
      std::fprintf(stderr, "%s: script:%d: %s\n", programName, script.SessionOptionsLine(), error.c_str());
      std::exit(2);
    }
  }
  // A run saved under another layout of the draws would replay differently: said in one line, and
  // the program starts without its script (a headless run, which is nothing but its script, ends).
  const int drawsVersion = options.drawsVersion != 0 ? options.drawsVersion : scripted ? script.DrawsVersion() : 0;
  if (drawsVersion != 0 && drawsVersion != rt::kDrawLayoutVersion) {
    if (scripted) {
      std::fprintf(stderr,
                   "%s: this script was saved by an earlier build, whose random draws differ: it would not replay "
                   "the same, so %s starts without it\n",
                   programName, programName);
      if (options.headless) std::exit(2);
      scripted = false;
    } else {
      std::fprintf(stderr,
                   "%s: --draws %d is an earlier build's layout of the random draws: a run made there does not "
                   "replay the same here\n",
                   programName, drawsVersion);
    }
  }
  internal::SetCurrentOptions(options);
  SetRunScript(scripted ? &script : nullptr);

  pc::internal::ResetMachine(!options.noMouse);
  rt::internal::ResetRuntime();
  rt::SetRunUnit(options.vectorUnit.value_or(rt::WidestVectorUnit()));
  rt::SetRandomUnit(rt::RunUnit());
  rt::internal::SetSeedOption(options.seed);
  if (options.seed) {
    rt::SetRandomSeed(*options.seed);
  }
  rt::internal::SetPollHooks(SessionHooks());
  if (options.figuresPath.empty()) {
    figures::internal::Watch();  // a file may begin later (the page's chart)
  } else if (!figures::internal::Open(options.figuresPath.c_str(), programName)) {
    std::exit(2);
  }
  if (!options.saveScriptPath.empty() && !CanWrite(options.saveScriptPath, programName)) {
    std::exit(2);
  }
  if (!options.recordPath.empty() && !CanRecordInto(options.recordPath, programName)) {
    std::exit(2);
  }
  // The window and the page keep the input always (a hotkey saves it, the page shares it).
  if (!options.headless || !options.saveScriptPath.empty()) {
    StartInputLog();
  } else {
    StopInputLog();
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
      std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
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
