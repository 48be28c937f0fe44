// The speed hotkeys' ladder: down and up again comes back where it started, through 60.
#include <gtest/gtest.h>

#include <vector>

#include "speed.h"
#include "step_pacer.h"

namespace {

using host::FasterSpeed;
using host::SlowerSpeed;

// Each end is left out of one round trip: at the bottom SlowerSpeed(1) stays 1, so FasterSpeed
// would then give 2 instead of the step it began with.
TEST(SpeedLadder, DownAndUpAgainComesBackToEveryStep) {
  for (const int step : host::kSpeedLadder) {
    if (step != host::kLowestSpeed) {
      EXPECT_EQ(FasterSpeed(SlowerSpeed(step)), step) << step;
    }
    if (step != host::kHighestSpeed) {
      EXPECT_EQ(SlowerSpeed(FasterSpeed(step)), step) << step;
    }
  }
  // The assignment inside EXPECT_EQ carries each result into the next call, so both loops form one
  // walk.
  int speed = host::kDefaultSpeed;
  for (const int expected : {30, 15, 8}) EXPECT_EQ(speed = SlowerSpeed(speed), expected);
  for (const int expected : {15, 30, 60, 120}) EXPECT_EQ(speed = FasterSpeed(speed), expected);
}

TEST(SpeedLadder, SpeedsBetweenStepsTheEndsAndNoLimit) {
  // A speed of 0 means no limit: it lies above 100000, and FasterSpeed leaves it at 0.
  const struct {
    int speed, slower, faster;
  } cases[] = {
      {1, 1, 2},
      {3, 2, 4},
      {59, 30, 60},
      {61, 60, 120},
      {100, 60, 120},
      {61440, 30720, 100000},
      {99999, 61440, 100000},
      {100000, 61440, 0},
      {0, 100000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlowerSpeed(c.speed), c.slower) << c.speed;
    EXPECT_EQ(FasterSpeed(c.speed), c.faster) << c.speed;
  }
}

// A run started between two steps (--speed 45) keeps its speed as a step of its own: the hotkeys
// come back to it from either side, and pass through it on the way.
TEST(SpeedLadder, TheRunsFirstSpeedIsOneMoreStep) {
  const struct {
    int start;
    std::vector<bool> faster;  // the keys pressed in turn: true Ctrl+F12, false Ctrl+F11
    std::vector<int> speeds;   // the speed after each
  } cases[] = {
      {45, {false, true}, {30, 45}},
      {45, {true, false}, {60, 45}},
      {45, {false, false, true, true, true}, {30, 15, 30, 45, 60}},
      {45, {true, true, false, false, false}, {60, 120, 60, 45, 30}},
      {1000, {true, false, false, false}, {1920, 1000, 960, 480}},
      {3, {false, true, true}, {2, 3, 4}},
      {99999, {true, false, false}, {100000, 99999, 61440}},
      {0, {false, true, true}, {100000, 0, 0}},
      {60, {false, true}, {30, 60}},
  };
  for (const auto& c : cases) {
    int speed = c.start;
    host::StepPacer pacer;
    pacer.Start(c.start, 1000, 0);
    for (std::size_t i = 0; i < c.faster.size(); ++i) {
      speed = c.faster[i] ? FasterSpeed(speed, c.start) : SlowerSpeed(speed, c.start);
      EXPECT_EQ(speed, c.speeds[i]) << "from " << c.start << ", key " << i;
      c.faster[i] ? pacer.Faster(0) : pacer.Slower(0);
      EXPECT_EQ(pacer.Speed(), c.speeds[i]) << "the pacer from " << c.start << ", key " << i;
    }
  }
}

}  // namespace
