// pointer_feed.h - the host's pointer places and buttons as the machine gets them, the same in the
// window and on the page: a press held until the program could see it (click_hold.h), and a
// polled program's pointer moved with a button down fed every pixel of the way (stroke.h). The
// backend says where the host's pointer and buttons went and when a poll point begins and ends.
// On the program's thread.
#pragma once

#include "click_hold.h"
#include "host.h"
#include "pc.h"
#include "stroke.h"

namespace host {

class PointerFeed {
 public:
  // Whether a move of the host pointer goes through the stroke feed: while places still wait, or
  // with a button down when the program reads the pointer where it rests (`polledPointer`).
  bool Stroking(bool polledPointer) const {
    return !stroke_.Empty() || (polledPointer && (clicks_.Down(0) || clicks_.Down(1)));
  }
  // The host pointer moved to picture pixel (x, y) during a stroke: the pixels on the way queue.
  void StrokeTo(int x, int y) {
    if (stroke_.Empty()) stroke_.From(HostPointerX(), HostPointerY());
    stroke_.MoveTo(x, y);
  }
  // Whether a stroke still has places or buttons to feed.
  bool Pending() const { return !stroke_.Empty(); }

  // The host's button `which` (0 left, 1 right) went down or up: after the places of a stroke that
  // wait, else through the click hold.
  void Button(int which, bool down) {
    if (!stroke_.Empty()) {
      stroke_.Button(which, down);
    } else {
      HoldOrSet(which, down);
    }
  }

  // A poll point begins: held releases whose press has been seen go through.
  void PollBegins() { Release(clicks_.PollBegins()); }
  // A mouse read: the next place or button of a stroke is fed before it answers. True when
  // something was fed.
  bool AtRead() {
    const StrokeFeed::Step step = stroke_.AtRead();
    switch (step.kind) {
      case StrokeFeed::Step::Kind::kNone:
        return false;
      case StrokeFeed::Step::Kind::kMove:
        PointerMoveTo(step.x, step.y);
        return true;
      case StrokeFeed::Step::Kind::kButton:
        HoldOrSet(step.button, step.down);
        return true;
    }
    return false;
  }
  // A poll point of `kind` ends. A polled program sees the buttons at a mouse read, an event-mouse
  // program at any poll point (which delivers its events): the presses so far count as seen.
  void PollEnds(PollKind kind) {
    if (kind == PollKind::MouseRead || pc::MouseHandlerInstalled()) clicks_.Seen();
  }

  // The host no longer has the pointer (the window lost the focus): the rest of a stroke's way is
  // not the program's, and every button goes up at once.
  void LetGo() {
    stroke_.From(HostPointerX(), HostPointerY());
    Release(clicks_.ReleaseAll());
  }

 private:
  void HoldOrSet(int which, bool down) {
    if (clicks_.Host(which, down)) host::Button(which == 0, down);
  }
  static void Release(unsigned released) {
    for (int which = 0; which < ClickHold::kButtons; ++which) {
      if ((released & (1u << which)) != 0) host::Button(which == 0, false);
    }
  }

  ClickHold clicks_;
  StrokeFeed stroke_;
};

}  // namespace host
