// poll_policy.h - what a poll point decides about time and the screen, the same in the window and
// on the page (and, for the screen shown, on the headless machine): whether a key test keeps the
// pace, whether the program is waiting and how it rests then, and which screen is shown next. The
// backends act on these with their own clocks and waits. On the program's thread.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host.h"
#include "idle.h"
#include "machine_internal.h"
#include "pc.h"
#include "script.h"
#include "step_pacer.h"

namespace host {

// A script that still plays drives the program through its polls: its waits count them, so the
// input it waits to give never comes from the host.
inline bool ScriptPlays() {
  const platform::Script* script = platform::RunScript();
  return script != nullptr && !script->Ended();
}

// ---- The pace -------------------------------------------------------------------------------------

enum class Pacing {
  kNone,        // not a key test, or no limit
  kKept,        // the step waits for its deadline
  kLetThrough,  // the step goes at once and the pace starts again from it
};

// A limited pace is kept at key tests, except while a stroke's places wait: those are fed as fast
// as the program reads them, so it keeps up with the hand.
constexpr Pacing PacingAt(PollKind kind, bool limited, bool strokePending) {
  if (kind != PollKind::KeyTest || !limited) return Pacing::kNone;
  return strokePending ? Pacing::kLetThrough : Pacing::kKept;
}

// ---- Resting --------------------------------------------------------------------------------------

enum class Rest {
  kNone,        // the program runs on
  kNap,         // a moment, taking input meanwhile (a script plays)
  kUntilInput,  // until the host has input for it
};

// Where the backends rest differently, and why.
struct RestRules {
  // While a script plays, a waiting program naps a moment at a time (its polls play the script).
  // The page never does: its shortest sleep is a timer the browser clamps, which would hold the
  // script back, and it yields to the browser every few milliseconds anyway.
  bool napsWhileScriptPlays;
  // The backend presents while the program sleeps for its pace (the page, at its animation
  // frames): a paced step's picture is then up to a step old at the next key test, so a paced
  // program counts as waiting only after two of its steps more without anything new.
  bool presentsDuringPace;
};
inline constexpr RestRules kWindowRest{.napsWhileScriptPlays = true, .presentsDuringPace = false};
inline constexpr RestRules kPageRest{.napsWhileScriptPlays = false, .presentsDuringPace = true};

// What a poll knows when it comes to rest.
struct RestFacts {
  bool scriptPlays;
  bool keyWaiting;     // the program reads that key next
  bool strokePending;  // a stroke's places are still fed to it
  bool inputArrived;   // since the last poll point
};

// A waiting program's rest: a nap while a script plays, else until input.
constexpr Rest WaitingRest(bool scriptPlays) { return scriptPlays ? Rest::kNap : Rest::kUntilInput; }

// At the end of a poll at `now`: nothing moved on screen (`screenChanged()`, asked only when it may
// matter) and no input came for the idle watch's while, and nothing is queued for the program to
// take: it waits, so it rests. `pacer` and `ticksPerSecond` give a paced step's length.
template <class ScreenChanged>
Rest RestAt(const RestRules& rules, IdleWatch& idle, const StepPacer& pacer, uint64_t ticksPerSecond, uint64_t now,
            const RestFacts& facts, ScreenChanged screenChanged) {
  if (facts.scriptPlays && !rules.napsWhileScriptPlays) return Rest::kNone;
  if (facts.keyWaiting || facts.strokePending) return Rest::kNone;
  const uint64_t slack =
      rules.presentsDuringPace && pacer.Limited() ? 2 * ticksPerSecond / static_cast<uint64_t>(pacer.Speed()) : 0;
  if (!idle.MaySleep(now - std::min(now, slack), facts.inputArrived, screenChanged)) return Rest::kNone;
  return WaitingRest(facts.scriptPlays);
}

// ---- The screen shown -----------------------------------------------------------------------------

struct ScreenToShow {
  const uint8_t* picture;
  const uint8_t* registers;
  bool graphics;
  bool afterKey;  // the screen the machine kept after a key: recorded on a grid moment of its own
};

// The screen to show next: the one the machine kept after a key (taken, so shown once; it was kept
// in graphics mode), else the machine's own.
inline ScreenToShow TakeScreenToShow() {
  if (const pc::internal::ScreenCopy* kept = pc::internal::TakeScreenAfterKey(); kept != nullptr) {
    return {kept->picture, kept->registers, true, true};
  }
  return {pc::Picture(), pc::ColourRegisters(), pc::InGraphicsMode(), false};
}

}  // namespace host
