// start.h - the runtime's start-up: reads the platform options, chooses the backend (window or
// headless), and prepares the emulated PC. Every program calls StartPlatform first of all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct Options {
  bool headless = false;
  std::string scriptPath;        // empty: no script; "-": standard input
  std::optional<uint64_t> seed;  // replaces the clock seed and the fixed initial state
  int speed = 60;                // steps (key tests) a second at most; 0 = no limit
  int scale = 0;                 // 0 = largest integer scale that fits the screen
  bool fullscreen = false;
  bool squarePixels = false;  // 1:1 pixels instead of the VGA monitor's 4:3 picture
  bool noMouse = false;       // a machine without a mouse driver
  // Recording into an animated GIF.
  std::string recordPath;         // empty: no recording from the start
  int recordFramesPerSecond = 0;  // 0: the backend's default
  uint64_t recordMaxMegabytes = 100;
  std::string figuresPath;  // empty: no figures recorded
};

// Parses the options; on --help prints the usage and ends with 0; on a bad option prints one
// line and the usage to stderr and ends with 2. Opens nothing in either case.
Options ParseOptions(int argc, char** argv, const char* programName);
std::string Usage(const char* programName);

// Parses the options and starts the chosen backend. Ends the process on a bad option, a bad
// script (status 2) or when no display is available.
void StartPlatform(int argc, char** argv, const char* programName);

// For in-process tests: a fresh headless machine with no script (polls never end the run),
// all platform state reset (picture, registers, mouse driver, keyboard, generator, blocks).
void StartHeadlessForTest(bool mousePresent = true);

// Where the machine's screen shows its pointer, in picture pixels: false when it shows none. The
// program's start-up registers one (the screen library draws the pointer, the platform never
// sees it); when the window gives the captured mouse back, the host pointer is put there.
// StartPlatform and StartHeadlessForTest clear it.
using PointerLocator = bool (*)(int* x, int* y);
void SetPointerLocator(PointerLocator locate);

const Options& CurrentOptions();
const char* ProgramName();

}  // namespace platform
