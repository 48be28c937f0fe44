// The step lock: which steps of a paced program the window shows, on the pace's own clock.
#include <gtest/gtest.h>

#include <vector>

#include "presenting.h"
#include "step_pacer.h"

namespace host::windowparts {
namespace {

// A second of steps at `speed` on a clock of 600000 ticks a second, with display frames of 60 a
// second: the gaps, in steps, between the steps shown.
std::vector<int> ShownStrides(int speed) {
  constexpr uint64_t kTicks = 600000;
  StepPacer pacer;
  pacer.Start(speed, kTicks, 0);
  StepLock lock;
  std::vector<int> strides;
  int sinceShown = 0;
  for (int step = 0; step < speed; ++step) {
    // Each key test comes a little late, by a jitter that differs from step to step.
    const uint64_t deadline = static_cast<uint64_t>(step) * (kTicks / static_cast<uint64_t>(speed));
    pacer.Pace(deadline + static_cast<uint64_t>(step * 37 % 300), [](uint64_t) {});
    ++sinceShown;
    if (lock.Due(pacer.Slot(), kTicks / 60)) {
      if (step > 0) strides.push_back(sinceShown);
      sinceShown = 0;
      lock.Shown(pacer.Slot());
    }
  }
  return strides;
}

TEST(StepLock, ShowsEveryStepNearTheDisplaysRateAndEveryNthStepEvenlyAbove) {
  struct Case {
    int speed;
    int stride;  // every step shown is this many after the last
  };
  for (const Case& c :
       {Case{30, 1}, Case{60, 1}, Case{61, 1}, Case{67, 1}, Case{100, 2}, Case{120, 2}, Case{180, 3}, Case{240, 4}}) {
    SCOPED_TRACE(c.speed);
    const std::vector<int> strides = ShownStrides(c.speed);
    ASSERT_FALSE(strides.empty());
    for (const int stride : strides) EXPECT_EQ(stride, c.stride);
  }
}

}  // namespace
}  // namespace host::windowparts
