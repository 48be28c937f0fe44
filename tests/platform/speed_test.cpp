// The speed hotkeys' ladder: down and up again comes back where it started, through 60.
#include <gtest/gtest.h>

#include "speed.h"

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

}  // namespace
