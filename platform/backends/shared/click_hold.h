// click_hold.h - the host's mouse buttons as the machine gets them: a press is held until the
// program has had a chance to see it (a polled program: a mouse read after it; an event-mouse
// program: a poll point that delivered it), and a release that came meanwhile (a tap on a
// touchpad, press and release together) follows at the next poll point, so no short click is lost.
// Pure: it says what the machine's buttons do, the backend tells the machine. Used on the
// program's thread only.
#pragma once

#include <cstdint>

namespace host {

class ClickHold {
 public:
  static constexpr int kButtons = 2;  // 0 left, 1 right

  // The host's button `which` went down or up. True when the machine's button changes now; false
  // when it is so already or the release waits for the press to be seen.
  bool Host(int which, bool down) {
    if (down) {
      releaseHeld_[which] = false;
      if (!down_[which]) unseen_[which] = true;
    } else if (unseen_[which] || seenAt_[which] == polls_) {
      releaseHeld_[which] = true;
      return false;
    }
    return Set(which, down);
  }

  // A poll point begins. Returns the buttons (bit `which`) whose held release goes to the machine
  // now: their press was seen at an earlier poll point.
  unsigned PollBegins() {
    ++polls_;
    unsigned released = 0;
    for (int which = 0; which < kButtons; ++which) {
      if (releaseHeld_[which] && !unseen_[which] && seenAt_[which] < polls_) {
        releaseHeld_[which] = false;
        if (Set(which, false)) released |= 1u << which;
      }
    }
    return released;
  }

  // This poll point let the program see the buttons: the presses so far count as seen.
  void Seen() {
    for (int which = 0; which < kButtons; ++which) {
      if (unseen_[which]) {
        unseen_[which] = false;
        seenAt_[which] = polls_;
      }
    }
  }

  // The host no longer has the buttons (the window lost the focus): all go up at once and nothing
  // is held. Returns those that were down (bit `which`).
  unsigned ReleaseAll() {
    unsigned released = 0;
    for (int which = 0; which < kButtons; ++which) {
      if (down_[which]) released |= 1u << which;
    }
    *this = ClickHold{};
    return released;
  }

  // As the machine has it.
  bool Down(int which) const { return down_[which]; }

 private:
  bool Set(int which, bool down) {
    if (down_[which] == down) return false;
    down_[which] = down;
    return true;
  }

  uint64_t polls_ = 0;  // poll points so far
  bool down_[kButtons] = {false, false};
  bool unseen_[kButtons] = {false, false};
  uint64_t seenAt_[kButtons] = {0, 0};  // the poll point at which the press was seen
  bool releaseHeld_[kButtons] = {false, false};
};

}  // namespace host
