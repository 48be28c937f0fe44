// recorder.h - the screen recorded into an animated GIF while a program runs, in the window and
// headless. The backend tells the recorder when a screen comes on, on a clock of its own (the
// window's real time, the headless machine's virtual time); the recorder takes frames on a fixed
// grid of that clock (what is on screen at each grid moment), merges identical ones, and encodes
// them on a thread of its own, so the program loses only a copy of the picture a frame.
//
// The file is written under a temporary name beside it and renamed when whole: after any way out
// through Stop (which every backend's Shutdown calls) it is complete, otherwise absent.
#pragma once

#include <cstdint>
#include <string>

namespace recorder {

inline constexpr int kMostFramesPerSecond = 50;  // GIF delays are hundredths; 1 is shown as 10
inline constexpr uint64_t kDefaultMaxMegabytes = 100;
// The grid of a headless recording, unless --record-fps says otherwise (the window records at the most).
inline constexpr int kHeadlessFramesPerSecond = 30;

struct Settings {
  int framesPerSecond = 30;  // the grid, 1..kMostFramesPerSecond
  uint64_t maxBytes = kDefaultMaxMegabytes * 1000000;
  uint64_t ticksPerSecond = 1000;         // the backend's clock
  bool announce = false;                  // say on stderr where it records and where it wrote
  std::string programName = "recording";  // fresh names are PROGRAM-001.gif and on
  // 1: the picture itself, 320 x 200; N from 2 to kLargestScale: the picture as the window shows
  // it, 320N x 240N in square pixels, its rows spread by media::PictureRowOf.
  int scale = 1;
};
inline constexpr int kLargestScale = 4;

// Starts recording into `path`; the first frame is the first screen shown in the graphics mode.
// On failure says why on stderr (one line) and returns false.
bool Start(const std::string& path, const Settings& settings);
// Starts recording into PROGRAM-001.gif and on in the current folder, never over an existing file.
bool StartFresh(const Settings& settings);
bool Recording();
const std::string& Path();

enum class Change {
  kNone,
  kEnded,   // stopped by itself at the size cap; the file is written
  kFailed,  // a write failed; nothing is left of the file
};

// The machine's screen as it is now is on screen from `from` on and stays so at least until
// `until` (the caller's next Show or Stop comes no earlier). With `until` == `from` the recorder
// keeps a copy until the next call. Reports a recording that ended by itself since the last call
// (said on stderr). With `picture` and `registers` given, those are the screen shown instead of the
// machine's (the screen after a key). With `onAGridMoment` the screen is recorded even when it is
// shown for less than a grid moment's time: it takes the first grid moment not taken yet, which
// the screens after it then do not take.
Change Show(uint64_t from, uint64_t until, const uint8_t* picture = nullptr, const uint8_t* registers = nullptr,
            bool onAGridMoment = false);

// Ends the recording at `now` and writes the file whole. False when it could not be written
// (said on stderr). Nothing to do when not recording.
bool Stop(uint64_t now);

// Stops a running recording, or starts one under a fresh name (the window's hotkey).
void Toggle(const Settings& settings, uint64_t now);

}  // namespace recorder
