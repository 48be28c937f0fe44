// events.h - the window's events and the waits between them: SDL's event queue taken at the poll
// points (keys, text, the mouse, the window's own events), sleeping on it while the program waits,
// and the stop signals (Ctrl+C in the terminal, SIGTERM) that end the program at once. On the
// program's thread; the stop signals' handler only raises a flag it looks at.
#pragma once

#include <cstdint>

namespace host::windowparts {

struct WindowHost;

// Ends the program (status 0) if SIGINT or SIGTERM came: the backend catches them from its opening
// to its shut-down (the shared catcher, stop_signals.h).
void StopIfAsked();

// Takes the events waiting.
void PumpEvents(WindowHost& w, uint64_t now);
// Waits up to `milliseconds` for one event and takes it with any others waiting.
void WaitForEvents(WindowHost& w, int milliseconds);
// Sleeps until input or a window event comes, or a stop signal: a waiting program wakes for
// nothing else. Where the display's connection is unknown (not X11), in slices of 50 ms.
void WaitForInput(WindowHost& w);
// Sleeps until `deadline`, taking events meanwhile, drawing the window when it asks for it
// (exposed, resized). With `showPending` what the program drew is presented once, when the
// display's rate allows (a delay); a step's pacing wait leaves that to the step's own present.
void WaitUntil(WindowHost& w, uint64_t deadline, bool showPending);

}  // namespace host::windowparts
