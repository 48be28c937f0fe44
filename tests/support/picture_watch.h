// picture_watch.h - the moments a window shows a new picture, seen from outside as a user's eye
// would: a region of the window read back from the X server every half millisecond, each change
// one picture. For the window tests and the window's pictures-a-second measurement (no gtest).
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace testsupport {

// The window's pixels x, y, width x height (window coordinates) read for `seconds`: the moments,
// in seconds from the start, at which they differed from the read before.
std::vector<double> WatchChanges(Display* display, Window window, int x, int y, int width, int height, double seconds);

// Changes over a watch of `seconds`: how many a second, and how even.
struct PictureRate {
  double perSecond = 0;
  double medianGap = 0;    // seconds between two changes
  double unevenShare = 0;  // gaps off the median by more than a quarter of it, as a share of all
  double shortestGap = 0;
  double longestGap = 0;
};
PictureRate RateOf(const std::vector<double>& changes, double seconds);

}  // namespace testsupport
