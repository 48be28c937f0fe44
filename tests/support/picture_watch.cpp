// The window's changes watched through XGetImage.
#include "picture_watch.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace testsupport {

// Samples a region of a window as raw bytes until the time is up, notes when a sample differs from
// the one before, and turns these moments into a rate and a measure of evenness. The first image
// only sets the reference and does not count as a change; a failed read leaves the reference as it
// was. RateOf needs the moments in ascending order, as WatchChanges returns them, and the length
// of the same watch.
std::vector<double> WatchChanges(Display* display, Window window, int x, int y, int width, int height, double seconds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> changes;
  std::string last;
  const Clock::time_point start = Clock::now();
  for (;;) {
    const double at = std::chrono::duration<double>(Clock::now() - start).count();
    if (at >= seconds) break;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image != nullptr) {
      std::string pixels(image->data, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height));
      XDestroyImage(image);
      if (!last.empty() && pixels != last) changes.push_back(at);
      last = std::move(pixels);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return changes;
}

PictureRate RateOf(const std::vector<double>& changes, double seconds) {
  PictureRate rate;
  rate.perSecond = static_cast<double>(changes.size()) / seconds;
  // One change has no gap to measure, so the gap fields stay 0.
  if (changes.size() < 2) return rate;
  std::vector<double> gaps;
  for (size_t i = 1; i < changes.size(); ++i) gaps.push_back(changes[i] - changes[i - 1]);
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  // With an even number of gaps this is the upper of the two middle ones.
  rate.medianGap = sorted[sorted.size() / 2];
  rate.shortestGap = sorted.front();
  rate.longestGap = sorted.back();
  // With a median of 0.016 s the tolerance is 0.004 s: a gap of 0.021 is uneven, one of 0.019 is
  // not.
  const auto uneven = std::count_if(gaps.begin(), gaps.end(),
                                    [&](double g) { return std::abs(g - rate.medianGap) > 0.25 * rate.medianGap; });
  rate.unevenShare = static_cast<double>(uneven) / static_cast<double>(gaps.size());
  return rate;
}

}  // namespace testsupport
