// events.cpp - SDL's events taken and waited for, and the stop signals.
#include "events.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <string_view>

#include "help_overlay.h"
#include "hotkeys.h"
#include "mouse.h"
#include "options.h"
#include "presenting.h"
#include "runtime.h"
#include "sdl_keys.h"
#include "stop_signals.h"
#include "window_state.h"

namespace host::windowparts {
namespace {

// Turns SDL's event queue into the emulated PC's keystrokes, pointer and window changes, and
// provides the waits during which that queue is served. Each event goes through Dispatch, whether
// PumpEvents drained it or WaitForEvents woke on it, and what the program can read marks
// inputArrived in the shared WindowHost. WaitForInput blocks for the user, while WaitUntil paces
// to a deadline and presents on the way. A caught stop signal is only noted by its handler;
// StopIfAsked ends the run from ordinary code.
void Key(WindowHost& w, pc::KeyCode code) {
  KeyStroke(code.character, code.scanCode);
  w.input.inputArrived = true;
}

void OnKeyDown(WindowHost& w, const SDL_KeyboardEvent& event) {
  const KeyMeaning meaning = MeaningOfKeyDown(event.keysym.sym, event.keysym.mod, event.repeat != 0);
  // Set anew at each key press, before Escape can return early, so a drop left unused by one key
  // can't swallow the text of a later one.
  w.input.dropNextText = meaning.dropText;
  if (meaning.keystroke && event.keysym.sym == SDLK_ESCAPE) {
    // An Escape the help takes ends here: the program gets no keystroke from it.
    if (HelpTakesEscape(w)) return;
    const std::string_view note = HelpFor(platform::ProgramName()).escapeNote;
    if (!note.empty()) ShowInTitle(w, std::string(note));
  }
  if (meaning.hotkey != Hotkey::kNone) RunHotkey(w, meaning.hotkey);
  if (meaning.keystroke) Key(w, *meaning.keystroke);
}

void OnText(WindowHost& w, const char* text) {
  if (w.input.dropNextText) {
    w.input.dropNextText = false;
    return;
  }
  // SDL's text is UTF-8 and may hold several characters; each byte is judged alone, and those not
  // Typeable are skipped.
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (Typeable(byte)) Key(w, pc::KeyCode{byte, 0});
  }
}

void OnWindowEvent(WindowHost& w, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Halt must not return: there is no break, and the focus case would run next.
      rt::Halt(0);
    case SDL_WINDOWEVENT_FOCUS_LOST:
      FocusLost(w);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      w.presenter.LayoutChanged();
      w.showing.mustPresent = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      PointerLeft(w);
      break;
    case SDL_WINDOWEVENT_ENTER:
      PointerEntered(w);
      break;
    default:
      w.showing.mustPresent = true;  // exposed, shown, restored: draw again
      break;
  }
}

void Dispatch(WindowHost& w, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      rt::Halt(0);
    case SDL_KEYDOWN:
      OnKeyDown(w, event.key);
      break;
    case SDL_TEXTINPUT:
      OnText(w, event.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (w.capture.captured) {
        CapturedMotion(w, event.motion.xrel, event.motion.yrel);
      } else {
        PointerAt(w, event.motion.x, event.motion.y);
      }
      w.input.inputArrived = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Other buttons set no inputArrived, yet still count as activity below.
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
      if (MouseButton(w, event.button.button == SDL_BUTTON_LEFT ? 0 : 1, event.type == SDL_MOUSEBUTTONDOWN,
                      event.button.x, event.button.y)) {
        w.input.inputArrived = true;
      }
      break;
    case SDL_WINDOWEVENT:
      OnWindowEvent(w, event.window);
      break;
    default:
      // Unhandled event types return before the idle watch is told, so they don't keep the program
      // awake.
      return;
  }
  w.idle.Activity(Now());
}

// Sleeps about `ticks`, waking early for events.
void Sleep(WindowHost& w, uint64_t ticks) {
  const double left = static_cast<double>(ticks) / static_cast<double>(w.timing.ticksPerSecond);
  if (left >= 0.002) {
    // Stops about a millisecond short, so that a late wake doesn't overrun: 5.5 ms left waits 4,
    // and WaitUntil's next pass sleeps the rest.
    WaitForEvents(w, static_cast<int>(left * 1000.0) - 1);
  } else {
    const timespec rest{0, static_cast<long>(left * 1e9)};
    nanosleep(&rest, nullptr);
  }
}

}  // namespace

void StopIfAsked() {
  if (CaughtStopSignal() != 0) rt::Halt(0);
}

void PumpEvents(WindowHost& w, uint64_t now) {
  w.input.nextPump = now + w.timing.pumpInterval;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Dispatch(w, event);
  UpdateCapture(w);
  TitleNoteDue(w, now);
  HelpValuesDue(w, now);
}

void WaitForEvents(WindowHost& w, int milliseconds) {
  SDL_Event event;
  // SDL has already taken this event off the queue, so it must be dispatched here; PumpEvents then
  // drains those behind it.
  if (SDL_WaitEventTimeout(&event, std::max(milliseconds, 1)) != 0) Dispatch(w, event);
  PumpEvents(w, Now());
}

void WaitForInput(WindowHost& w) {
  constexpr int kSliceMilliseconds = 50;
  if (w.input.displayConnection < 0) {
    // With no descriptor to block on, this returns after one slice even without input, so a caller
    // must be ready to call again.
    WaitForEvents(w, kSliceMilliseconds);
    return;
  }
  // The presenter's thread reads the connection too (its replies, and events with them): once it
  // is done, whatever came is in SDL's queue after a pump, and the socket holds the rest.
  w.presenter.Flush();
  SDL_PumpEvents();
  // Block only on an empty queue: events already read from the socket would not make it readable
  // again.
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0) {
    pollfd wake[2] = {{w.input.displayConnection, POLLIN, 0}, {StopSignalDescriptor(), POLLIN, 0}};
    // Woken for the title's note too, when its time is up; a signal (the key sampler's timer)
    // ends the wait early.
    int timeout = -1;
    if (!w.titleNote.text.empty()) {
      const uint64_t now = Now();
      timeout = now >= w.titleNote.until
                    ? 0
                    : static_cast<int>((w.titleNote.until - now) * 1000 / w.timing.ticksPerSecond) + 1;
    }
    poll(wake, wake[1].fd >= 0 ? 2 : 1, timeout);
  }
  PumpEvents(w, Now());
}

void WaitUntil(WindowHost& w, uint64_t deadline, bool showPending) {
  bool pending = showPending;
  for (;;) {
    StopIfAsked();
    const uint64_t now = Now();
    if (w.showing.mustPresent || (pending && PresentDue(w, now, true))) {
      PresentIfChanged(w, now);
      pending = false;
    }
    // Checked after presenting, so that a deadline already past still gets its picture shown.
    if (now >= deadline) return;
    uint64_t wake = deadline;
    if (pending) wake = std::min(wake, w.showing.lastPresent + w.timing.presentInterval);
    Sleep(w, wake - now);
  }
}

}  // namespace host::windowparts
