// machine_internal.h - what the rest of the platform asks of the machine and the runtime, and no
// program calls: the start-up resets, a few queries, and the hooks through which the parts above
// (the session) take part in the runtime's poll points and its way out without the machine
// knowing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host.h"
#include "pc.h"

namespace pc::internal {
// The machine as just switched on: picture 0, registers 0, text mode, driver reset, host pointer
// at the picture's centre, no buttons down, no events waiting.
void ResetMachine(bool mousePresent);
// True while a mouse event handler runs (poll points then answer without polling).
bool DeliveringEvents();

// ---- The screen after a key (see ScreenAboutToBeRedrawn) ----
struct ScreenCopy {
  uint8_t picture[kPictureBytes];
  uint8_t registers[kPaletteBytes];
};
// The runtime: a key read returned a code (the screen is copied as it stands), and the program
// looks at the keyboard again (a key test or read: the step after the key is over).
void KeyWasRead();
void KeyboardLookedAt();
// The screen kept after the last key, once, when what the key's handling drew was covered again
// within its step (else the machine's screen still shows it); null when there is none. Valid
// until the program next looks at the keyboard.
const ScreenCopy* TakeScreenAfterKey();
}  // namespace pc::internal

namespace rt::internal {
// Keyboard empty, generator at its initial state, no blocks held, heap limit back to the PC's, no
// seed option, no hooks.
void ResetRuntime();
// A keystroke (or the second half of one) waits.
bool KeyWaiting();
inline constexpr std::size_t kDefaultHeapLimit = 655360;

// A poll point (key test, key read, mouse read, delay): the active backend's poll, the poll
// observer, then the waiting mouse events. Inside a mouse event handler it does nothing, so
// delivery never nests.
void PollPoint(host::PollKind kind);

// The run's --seed: Randomize takes it instead of the clock.
void SetSeedOption(std::optional<uint64_t> seed);
// Called at every poll point but delays, after the backend's own poll and before the waiting
// mouse events are delivered (the run's script counts its polls there).
using PollObserver = void (*)(host::PollKind kind);
void SetPollObserver(PollObserver observer);
// Called after each WaitForKey of a key read that found the queue empty: one more look, which the
// headless machine counts as a key test.
using EmptyReadObserver = void (*)();
void SetEmptyReadObserver(EmptyReadObserver observer);
// Host input as it reaches the machine, each call of host.h's input functions in turn.
struct HostInput {
  enum class Kind { Key, MoveTo, Mickeys, PlacedAt, Button };
  Kind kind;
  int a;  // key: character; pointer: x or dx; button: left (1) or right (0)
  int b;  // key: scan code; pointer: y or dy; button: down (1) or up (0)
};
using InputObserver = void (*)(const HostInput& input);
void SetInputObserver(InputObserver observer);
void NoteHostInput(const HostInput& input);
// The seed the generator was last set from (--seed, or the clock by Randomize); none while it
// runs from its fixed initial state.
std::optional<uint64_t> LastSeed();
// Called once on the way out through Halt, before the backend shuts down: false when what the run
// wrote (its figures) is not all written, which turns an exit status of 0 into 1.
using HaltCheck = bool (*)();
void SetHaltCheck(HaltCheck check);
}  // namespace rt::internal
