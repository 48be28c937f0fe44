// speed.h - the speed hotkeys' ladder, the same in the window and on the page: Ctrl+F11 and the
// page's "-" take the next step down, Ctrl+F12 and "+" the next step up. The steps halve and
// double through 60, the default, and the speed the run started with is one more step, so that
// going down and up again comes back to it; above the highest limit is no limit (0).
#pragma once

#include <algorithm>
#include <array>

#include "options.h"

namespace host {

inline constexpr int kLowestSpeed = platform::kLowestSpeed;
inline constexpr int kDefaultSpeed = platform::kDefaultSpeed;
inline constexpr int kHighestSpeed = platform::kHighestSpeed;

inline constexpr std::array<int, 18> kSpeedLadder{1,   2,   4,    8,    15,   30,    60,    120,   240,
                                                  480, 960, 1920, 3840, 7680, 15360, 30720, 61440, kHighestSpeed};

// The next step below `speed` (a speed between two steps goes to the lower), `start` (the run's
// first speed) one of the steps; from no limit the highest limit; the lowest stays.
constexpr int SlowerSpeed(int speed, int start = kDefaultSpeed) {
  if (speed == 0) return kHighestSpeed;
  int slower = kLowestSpeed;
  for (const int step : kSpeedLadder) {
    if (step < speed) slower = step;
  }
  return start > slower && start < speed ? start : slower;
}
// The next step above `speed`, `start` one of the steps; from the highest limit no limit, which
// stays.
constexpr int FasterSpeed(int speed, int start = kDefaultSpeed) {
  if (speed == 0 || speed >= kHighestSpeed) return 0;
  int faster = kHighestSpeed;
  for (const int step : kSpeedLadder) {
    if (step > speed) {
      faster = step;
      break;
    }
  }
  return start > speed && start < faster ? start : faster;
}

}  // namespace host
