// stroke.h - the pointer moved with a button down, fed to a polled program as a PC's mouse
// would let it see it. The PC's program reads the mouse many times between two motions of the
// hand, so it sees the pointer at every place it passes and at rest there; paced (or just slower
// than the hand), it would see only where the pointer happens to be at each read, and a loop
// that acts where the pointer rests (laplace paints a cell) would act at a few places of the
// stroke. So the places are queued, every picture pixel on the way from one host motion to the
// next, and each is held for three mouse reads (one that sees it come, two at rest: laplace's
// tool paints at the first and leaves its wait at the second) before the next is fed; a button
// change that came meanwhile waits its turn. Pure: the backend feeds what it says to the machine.
// On the program's thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace host {

class StrokeFeed {
 public:
  static constexpr int kReadsEach = 3;
  static constexpr int kCapacity = 4096;  // a longer way is cut short: its end is fed at once

  // What a mouse read is to feed the machine first.
  struct Step {
    enum class Kind { kNone, kMove, kButton } kind = Kind::kNone;
    int x = 0, y = 0;  // kMove: the picture pixel
    int button = 0;    // kButton: 0 left, 1 right
    bool down = false;
  };

  // A stroke starts from (x, y), where the machine's pointer is: it is read three times more
  // before the stroke goes on (it may have just come there). Anything queued is dropped.
  void From(int x, int y) {
    count_ = 0;
    lastX_ = x;
    lastY_ = y;
    reads_ = 0;
  }
  bool Empty() const { return count_ == 0; }

  // The host pointer moved to (x, y) with a button down: the pixels on the way are queued.
  void MoveTo(int x, int y) {
    const int dx = x - lastX_, dy = y - lastY_;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) return;
    // A way longer than the queue holds: only its end.
    const int stride = steps > kCapacity - count_ - 2 ? steps : 1;
    for (int i = stride; i <= steps; i += stride) {
      Push(Step{Step::Kind::kMove, lastX_ + RoundedShare(dx, i, steps), lastY_ + RoundedShare(dy, i, steps)});
    }
    lastX_ = x;
    lastY_ = y;
  }
  // A button went down or up while places wait: it follows them.
  void Button(int button, bool down) { Push(Step{Step::Kind::kButton, 0, 0, button, down}); }

  // A mouse read comes: what to feed before it answers (kNone while the place fed last has not
  // been read often enough, or nothing waits). A button change is fed with the next step.
  Step AtRead() {
    if (count_ > 0 && reads_ >= kReadsEach) {
      const Step step = Pop();
      if (step.kind == Step::Kind::kMove) reads_ = 1;  // this read sees it come
      return step;
    }
    if (reads_ < kReadsEach) ++reads_;
    return {};
  }

 private:
  // round(delta * i / steps), halves away from zero.
  static int RoundedShare(int delta, int i, int steps) {
    const int64_t scaled = 2 * int64_t{delta} * i;
    const int64_t half = scaled >= 0 ? steps : -steps;
    return static_cast<int>((scaled + half) / (2 * int64_t{steps}));
  }
  void Push(const Step& step) {
    if (count_ == kCapacity) return;  // the hand has gone far ahead of a program that reads no more
    queue_[static_cast<size_t>((head_ + count_) % kCapacity)] = step;
    ++count_;
  }
  Step Pop() {
    const Step step = queue_[static_cast<size_t>(head_)];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return step;
  }

  std::array<Step, kCapacity> queue_{};
  int head_ = 0;
  int count_ = 0;
  int reads_ = kReadsEach;     // mouse reads that have seen the place fed last
  int lastX_ = 0, lastY_ = 0;  // the place queued last
};

}  // namespace host
