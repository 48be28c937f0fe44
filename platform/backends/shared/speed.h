// speed.h - the steps of the speed hotkeys, the same in the window and on the page (through the
// step pacer): halving and doubling between 1 and 100000 steps a second, and 0 for no limit
// beyond the highest.
#pragma once

#include <algorithm>

namespace host {

inline constexpr int kLowestSpeed = 1;
inline constexpr int kHighestSpeed = 100000;

// Halving goes from no limit to the highest limit.
constexpr int SlowerSpeed(int speed) { return speed == 0 ? kHighestSpeed : std::max(kLowestSpeed, speed / 2); }
// Doubling goes from the highest limit to no limit, and stays there.
constexpr int FasterSpeed(int speed) {
  return speed == 0 || speed >= kHighestSpeed ? 0 : std::min(kHighestSpeed, speed * 2);
}

}  // namespace host
