// window_state.h - all the window backend's state, in one object: made afresh for each window by
// CreateWindowBackend, and owned by the backend. The program's thread reads and writes it; the
// presenter's thread only the presenter's drawing side (frames reach it under the presenter's
// lock).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "help_overlay.h"
#include "idle.h"
#include "mouse.h"
#include "pointer_feed.h"
#include "presenter.h"
#include "presenting.h"
#include "recorder.h"
#include "step_pacer.h"
#include "window_console.h"

namespace host::windowparts {

// The window's clock: SDL's performance counter.
inline uint64_t Now() { return SDL_GetPerformanceCounter(); }

// The clock's rates, fixed when the window opens.
struct Timing {
  uint64_t ticksPerSecond = 1;
  uint64_t presentInterval = 0;  // one display frame
  uint64_t pumpInterval = 0;
  uint64_t steppingWithin = 0;

  uint64_t Ticks(double seconds) const { return static_cast<uint64_t>(seconds * static_cast<double>(ticksPerSecond)); }
};

// Host input between poll points.
struct Input {
  uint64_t nextPump = 0;
  bool dropNextText = false;  // the key just handled also typed a character
  bool inputArrived = false;
  int displayConnection = -1;  // the X server's socket, to sleep on until input; -1 elsewhere
};

struct WindowHost {
  SDL_Window* window = nullptr;
  bool squarePixels = false;
  // The state asked for, not SDL's flags: those follow the window manager's answer, so a second
  // toggle before it came would ask for the same state again.
  bool fullscreen = false;
  Timing timing;
  ConsoleScreen console;  // the PC's console screen (text mode, or the BIOS's lines over the picture)
  Presenter presenter;
  Showing showing;
  StepWatch steps;
  StepPacer pacer;
  IdleWatch idle;
  int quietReads = 0;  // mouse reads in a row with nothing new
  Capture capture;
  PointerFeed pointer;
  Input input;
  Help help;
  recorder::Settings recordSettings;  // for Ctrl+F7 and --record
  struct TitleNote {
    std::string text;  // shown in the title until `until`
    uint64_t until = 0;
  } titleNote;
  int shotNumber = 0;
  int scriptNumber = 0;
};

}  // namespace host::windowparts
