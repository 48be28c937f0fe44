// idle.h - whether a poll point may sleep, the same in the window and on the page: a program that
// has had no input and shown nothing new for a while is waiting (a pause, a wait for a key), so
// its poll points sleep instead of keeping a core busy; one whose screen differs from what is
// shown is drawing, only not presented yet, and that counts as activity. Times on the backend's
// own clock. Used on the program's thread only.
#pragma once

#include <cstdint>

namespace host {

class IdleWatch {
 public:
  // Quiet for more than `quietFor` ticks: idle. Active at `now`.
  void Start(uint64_t now, uint64_t quietFor) {
    last_ = now;
    quietFor_ = quietFor;
  }
  // Input came, or a changed screen was shown.
  void Activity(uint64_t now) { last_ = now; }
  // The program was kept from running for `ticks` it did not ask for (a busy or hidden page): it
  // could not draw then, so that time is not its quiet.
  void Postpone(uint64_t ticks) { last_ += ticks; }

  // At a poll point at `now`: true when the program has been quiet long enough and no input came
  // since its last poll point, and `screenChanged()` (asked only then) says it drew nothing either.
  template <class ScreenChanged>
  bool MaySleep(uint64_t now, bool inputArrived, ScreenChanged screenChanged) {
    if (now <= last_ + quietFor_ || inputArrived) return false;
    if (screenChanged()) {
      last_ = now;
      return false;
    }
    return true;
  }

 private:
  uint64_t last_ = 0;
  uint64_t quietFor_ = 0;
};

}  // namespace host
