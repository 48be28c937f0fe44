// options.h - the platform options of a run (the command line every program takes), read once at
// start-up and kept for the run: which backend, the script, the seed, the pace, the window's
// shape, recording and figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recorder.h"
#include "runtime.h"

namespace platform {

// The pace's limits, steps (key tests) a second; the speed ladder of the hotkeys runs between them.
inline constexpr int kLowestSpeed = 1;
inline constexpr int kDefaultSpeed = 60;
inline constexpr int kHighestSpeed = 100000;

struct Options {
  bool headless = false;
  std::string scriptPath;        // empty: no script; "-": standard input
  std::optional<uint64_t> seed;  // replaces the clock seed and the fixed initial state
  int speed = kDefaultSpeed;     // steps (key tests) a second at most; 0 = no limit
  int scale = 0;                 // 0 = largest integer scale that fits the screen
  bool fullscreen = false;
  bool squarePixels = false;  // 1:1 pixels instead of the VGA monitor's 4:3 picture
  int shotScale = 1;          // screenshots N times the picture's shown size; 0: the window's own scale
  bool noMouse = false;       // a machine without a mouse driver
  // Recording into an animated GIF.
  std::string recordPath;         // empty: no recording from the start
  int recordFramesPerSecond = 0;  // 0: the backend's default
  uint64_t recordMaxMegabytes = recorder::kDefaultMaxMegabytes;
  std::string figuresPath;  // empty: no figures recorded
  int figuresEvery = 1;     // a figures row every N steps
  // The vector unit of the run's draws and kernels (every unit gives the same pictures); empty:
  // the widest that runs here.
  std::optional<rt::VectorUnit> vectorUnit;
  std::string saveScriptPath;  // empty: the input is not saved at the end
  // --draws N: the layout of the draws a saved run was made with (rt::kDrawLayoutVersion now); 0:
  // not given.
  int drawsVersion = 0;
};

// Parses the options; on --help or -h prints the usage and ends with 0; on a bad option prints
// one line (the program, the reason, "see --help") to stderr and ends with 2. Opens nothing.
Options ParseOptions(int argc, char** argv, const char* programName);
// The options of a replayed session (the words of its script's options line) with the command
// line's over them: an option given there wins. False with `error` = why a word is refused (only
// the options that make a replay the same are taken).
bool TakeSessionOptions(const std::vector<std::string_view>& sessionWords, int argc, char** argv, Options* options,
                        std::string* error);
std::string Usage(const char* programName);

// --vector-unit's value: the unit it names, empty for "widest". Unknown: no unit of this build has
// that name; Lacking: this processor does not run it (`refusal` says so in one line).
enum class UnitName { Named, Unknown, Lacking };
UnitName ReadVectorUnit(std::string_view value, std::optional<rt::VectorUnit>* unit, std::string* refusal);
std::string VectorUnitChoices();  // "plain|sse2|...|widest"

// The options of this run and the program's name ("test" on the in-process test machine; the
// machine keeps it, rt::internal::ProgramName, for the parts below the session).
const Options& CurrentOptions();
const char* ProgramName();

namespace internal {
// Records what the start-up parsed (the program's name the start-up gave the machine first).
void SetCurrentOptions(const Options& options);
// Options back to their defaults, program name "test" (the in-process test machine).
void ResetOptionsForTest();
}  // namespace internal

}  // namespace platform
