// host.h - the boundary between the emulated PC and the host: the one small interface every
// backend (headless, window, web) provides, and the host input calls through which a backend feeds
// the emulated keyboard and mouse. Programs and the screen library never include this file.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

enum class PollKind { KeyTest, KeyRead, MouseRead, Delay };

// What a backend must provide. Exactly one is active; the start-up chooses it.
class Backend {
 public:
  virtual ~Backend() = default;
  // Called at every poll point before it answers: take host input (window events, script lines),
  // present the picture when due, pace the run, idle instead of spinning while nothing changes.
  virtual void Poll(PollKind kind) = 0;
  // A blocking key read found the queue empty: wait for host input without spinning.
  virtual void WaitForKey() = 0;
  virtual void Delay(uint32_t milliseconds) = 0;
  // The video mode changed (graphics on or off).
  virtual void ModeChanged() {}
  // The program installed (mask != 0) or removed an event-mouse handler.
  virtual void EventMouseChanged(bool /*active*/) {}
  // The program wrote a console line (it has gone to standard output as well).
  virtual void ConsoleLine(std::string_view /*text*/) {}
  // Restore the host display; called once on every way out.
  virtual void Shutdown() {}
};

Backend& ActiveBackend();
void SetBackend(Backend* backend);  // not owned

// ---- Host input: what a backend reports -----------------------------------------------------

// A keystroke: `character` its code, or 0 with `scanCode` for keys without a character.
void KeyStroke(uint8_t character, uint8_t scanCode);
// The host pointer moved to (x, y) in picture pixels (may lie off the picture). The polled
// position follows it (column doubled, clamped); the motion counters get four mickeys a pixel.
void PointerMoveTo(int x, int y);
// Relative motion in mickeys (window backend, captured mouse); the polled position follows too.
void PointerMickeys(int mickeysX, int mickeysY);
// The backend put the host pointer at (x, y) itself (a warp): the polled position follows, but
// no motion is counted, so the event mouse's pointer stays where it is.
void PointerPlacedAt(int x, int y);
void Button(bool left, bool down);
int HostPointerX();
int HostPointerY();

// Mouse events waiting for the installed handler are delivered here, one at a time.
void DeliverMouseEvents();

}  // namespace host
