// presenting.h - when the window presents and what: the machine's screen at the poll points that
// show what the PC's monitor would show for a noticeable time, at the display's rate at most, a
// busy program paying no more than its share of time for it; the screen after a key instead when
// the machine kept one; and a recording fed what the window shows. On the program's thread (the
// presenter then draws it, on its own thread on the surface path).
#pragma once

#include <cstdint>

#include "frame.h"
#include "host.h"

namespace host::windowparts {

struct WindowHost;

// A paced program's steps shown on the pace's clock, not on when its poll points happen to come:
// a step is shown when it was due nearly a display frame or more after the last step shown. Steps
// at about the display's rate are then all shown, faster ones every second, third ... one, evenly,
// and the jitter of waking up never lets steps and presents beat (16 and 33 ms gaps in turn).
struct StepLock {
  uint64_t shownSlot = 0;
  bool shownAny = false;

  // Whether the step due at `slot` is shown, with display frames of `frame` ticks.
  bool Due(uint64_t slot, uint64_t frame) const { return !shownAny || slot >= shownSlot + frame - frame / 8; }
  void Shown(uint64_t slot) {
    shownSlot = slot;
    shownAny = true;
  }
};

// What the window shows and when it last presented.
struct Showing {
  Frame shown;
  bool mustPresent = true;     // the window needs drawing whatever the picture holds
  uint64_t presentCost = 0;    // what the last present cost the program
  uint64_t busyPresentAt = 0;  // a busy program's next present, paid for by its share of time
  uint64_t lastPresent = 0;
  uint64_t presentCount = 0;
  StepLock steps;
};

// Where in a step the picture is taken. A stepping loop draws its step's picture and, when it
// reads the mouse more than once a step, draws the pointer over it after a read: there the
// picture is taken at the step's second mouse read, which holds both. Elsewhere at the key test,
// after the waiting mouse events have been delivered (their handler draws the pointer). A loop
// that does not step (waiting for a click, a key) is shown from any poll.
struct StepWatch {
  uint64_t stepStart = 0;  // when the last key test returned
  int readsThisStep = 0;
  int readsLastStep = 0;

  void Reached(PollKind kind) {
    if (kind == PollKind::KeyTest) {
      readsLastStep = readsThisStep;
      readsThisStep = 0;
    } else if (kind == PollKind::MouseRead) {
      ++readsThisStep;
    }
  }
  bool Stepping(uint64_t now, uint64_t within) const { return stepStart != 0 && now - stepStart < within; }
  void KeyTestReturned(uint64_t now) { stepStart = now; }
  bool TakesPictureAt(PollKind kind, uint64_t now, uint64_t within) const {
    if (!Stepping(now, within)) return true;
    if (readsLastStep >= 2) return kind == PollKind::MouseRead && readsThisStep >= 2;
    return kind != PollKind::MouseRead;
  }
};

// Whether the machine's screen differs from what the window shows.
bool ScreenChanged(const WindowHost& w);
// Presents the screen the machine kept after a key, if one waits (recorded on a grid moment of
// its own; the window holds it a display frame from when it is in the window), else the machine's
// screen, if it differs from what the window shows (or the window must be drawn anyway).
void PresentIfChanged(WindowHost& w, uint64_t now);
// Due once a display frame while the program waits anyway (`waiting`); while it runs, no more
// often than its share of time allows.
bool PresentDue(const WindowHost& w, uint64_t now, bool waiting);
// At the poll point that takes a step's picture (`paced`: a key test that kept the pace): a paced
// stepping program's step is shown by the step lock; otherwise as PresentDue says.
bool StepPresentDue(const WindowHost& w, uint64_t now, bool paced);
// Presents as PresentIfChanged, for the step StepPresentDue chose.
void PresentStep(WindowHost& w, uint64_t now);

}  // namespace host::windowparts
