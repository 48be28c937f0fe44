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
// The program's name, which begins every message the platform writes to standard error
// ("wave100: recording written to ..."), one line each. The start-up sets it once, first of all;
// the machine keeps it so that the parts below the session (the runtime's errors, the recorder)
// name the program without reaching up. ResetRuntime leaves it. "lattice" until it is set.
void SetProgramName(const char* name);
const char* ProgramName();
// Keyboard empty, generator at its initial state, no blocks held, heap limit back to the PC's, no
// seed option, no hooks.
void ResetRuntime();
// A keystroke (or the second half of one) waits.
bool KeyWaiting();
inline constexpr std::size_t kDefaultHeapLimit = 655360;

// A poll point (key test, key read, mouse read, delay), as PollHooks says. Inside a mouse event
// handler it does nothing, so delivery never nests.
void PollPoint(host::PollKind kind);

// The run's --seed: Randomize takes it instead of the clock.
void SetSeedOption(std::optional<uint64_t> seed);
// The seed the generator was last set from (--seed, or the clock by Randomize); none while it
// runs from its fixed initial state.
std::optional<uint64_t> LastSeed();

// ---- The hooks ----
using StepWriter = void (*)();
inline constexpr StepWriter kNoStepWriter = nullptr;
// Host input as it reaches the machine, each call of host.h's input functions in turn.
struct HostInput {
  enum class Kind { Key, MoveTo, Mickeys, PlacedAt, Button };
  Kind kind;
  int a;  // key: character; pointer: x or dx; button: left (1) or right (0)
  int b;  // key: scan code; pointer: y or dy; button: down (1) or up (0)
};
// How the parts above (the session) take part in the runtime without the machine knowing them:
// registered all at once by each start-up, after ResetRuntime (which leaves none). Each is called
// whenever its moment comes; its owner answers for itself whether it is active. Any may be null.
// Where they run, in this order:
//   key test               the step writer, then the poll point
//   poll point             the backend's Poll, poll (not at delays), the waiting mouse events
//   key read, queue empty  at each look: the backend's WaitForKey, emptyRead, the mouse events
//   host input             input, then the keyboard queue or the mouse driver takes it
//   Halt                   haltCheck, then the backend shuts down
struct PollHooks {
  // Where the session keeps its step writer (the figures' rows), null while it has none: called at
  // every key test before it answers, so at every step boundary; it may read the program's state
  // but changes nothing the program sees. Read through, so that a key test without one calls
  // nothing.
  const StepWriter* stepWriter = &kNoStepWriter;
  // After the backend's own poll (the run's script counts its polls, and types, there).
  void (*poll)(host::PollKind kind) = nullptr;
  // One more look at the empty queue, which the headless machine counts as a key test.
  void (*emptyRead)() = nullptr;
  void (*input)(const HostInput& input) = nullptr;
  // False when what the run wrote (its figures) is not all written: an exit status of 0 becomes 1.
  bool (*haltCheck)() = nullptr;
};
void SetPollHooks(const PollHooks& hooks);
}  // namespace rt::internal
