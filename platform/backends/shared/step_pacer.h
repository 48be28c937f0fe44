// step_pacer.h - the steps' pace, the same in the window and on the page: at most `speed` key
// tests a second on the backend's own clock (its ticks, their rate given at start), a step that ran
// late not made up for, and the speed hotkeys' steps. No clock and no waiting of its own: the
// backend waits as it does everywhere else. Used on the program's thread only.
#pragma once

#include <cstdint>

#include "speed.h"

namespace host {

class StepPacer {
 public:
  // At most `speed` steps a second (0: no limit) on a clock of `ticksPerSecond`; the first step
  // is due at `now`.
  void Start(int speed, uint64_t ticksPerSecond, uint64_t now) {
    ticksPerSecond_ = ticksPerSecond;
    start_ = speed;
    SetSpeed(speed, now);
  }

  int Speed() const { return speed_; }
  bool Limited() const { return speed_ != 0; }
  // When the step now running was due on the pace's clock (not when it came): the moments a
  // steady pace gives, without the jitter of waking up.
  uint64_t Slot() const { return slot_; }

  // A new limit: the next step is due at `now`.
  void SetSpeed(int speed, uint64_t now) {
    speed_ = speed;
    deadline_ = now;
  }
  // The speed hotkeys: half the limit (from none to the highest), twice the limit (past the
  // highest to none), by way of the speed the run started with. False when nothing was set
  // (faster than no limit).
  bool Slower(uint64_t now) {
    SetSpeed(SlowerSpeed(speed_, start_), now);
    return true;
  }
  bool Faster(uint64_t now) {
    if (speed_ == 0) return false;
    SetSpeed(FasterSpeed(speed_, start_), now);
    return true;
  }

  // A step let through at `now` without waiting for its deadline: the pace goes on from it.
  void Unpaced(uint64_t now) {
    slot_ = now;
    deadline_ = speed_ != 0 ? now + ticksPerSecond_ / static_cast<uint64_t>(speed_) : now;
  }

  // A key test at `now` with a limit: a step that comes early waits for its deadline through
  // `waitUntil(deadline)` (which may take input, and with it a new speed); one that comes more
  // than a tenth of a second late is not made up for (the pace starts again from `now`). Then the
  // next step's deadline. True when it waited.
  template <class WaitUntil>
  bool Pace(uint64_t now, WaitUntil waitUntil) {
    const bool early = now < deadline_;
    if (early) {
      waitUntil(deadline_);
    } else if (now - deadline_ > ticksPerSecond_ / 10) {
      deadline_ = now;
    }
    slot_ = deadline_;
    if (speed_ != 0) deadline_ += ticksPerSecond_ / static_cast<uint64_t>(speed_);
    return early;
  }

 private:
  int speed_ = kDefaultSpeed;
  int start_ = kDefaultSpeed;  // the run's first speed: a step of the ladder
  uint64_t ticksPerSecond_ = 1;
  uint64_t deadline_ = 0;
  uint64_t slot_ = 0;
};

}  // namespace host
