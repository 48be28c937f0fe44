// Pictures a second that reach the window, and how evenly, counted from outside: diffvar runs in
// an Xvfb of its own (1920 x 1080, so its window is 1280 x 960) and its step counter, which every
// step rewrites, is read back from the X server every half millisecond.
//   window_pictures DIFFVAR SECONDS [OPTIONS...]   (OPTIONS: diffvar's, e.g. --speed 61)
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "picture_watch.h"
#include "xvfb.h"

extern char** environ;

namespace {

// The shown window named `name` among the root's children, none when it does not come in 10 s.
Window FindWindow(Display* display, const std::string& name) {
  for (int tries = 0; tries < 1000; ++tries) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            XFetchName(display, children[i], &title) != 0 && title != nullptr) {
          if (std::string(title).starts_with(name)) found = children[i];
          XFree(title);
        }
      }
      if (children != nullptr) XFree(children);
    }
    if (found != 0) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// The program's first window may be replaced as it opens: a request about one gone is no failure.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_pictures DIFFVAR SECONDS [OPTIONS...]\n");
    return 2;
  }
  const double seconds = std::atof(argv[2]);
  testsupport::Xvfb xvfb;
  const std::string why = xvfb.Start("1920x1080x24");
  if (!why.empty()) {
    std::fprintf(stderr, "window_pictures: %s\n", why.c_str());
    return 1;
  }
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  Display* display = XOpenDisplay(xvfb.display().c_str());
  if (display == nullptr) return 1;
  XSetErrorHandler(IgnoreXErrors);

  std::vector<char*> args{argv[1]};
  for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[1], nullptr, nullptr, args.data(), environ) != 0) return 1;
  Window window = FindWindow(display, "diffvar");
  int status = 1;
  if (window != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // settled
    window = FindWindow(display, "diffvar");
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    // The counter's six characters: picture columns 40 to 87, rows 180 to 187.
    const double perColumn = attributes.width / 320.0, perRow = attributes.height / 200.0;
    const int x = static_cast<int>(40 * perColumn), y = static_cast<int>(180 * perRow);
    const std::vector<double> changes = testsupport::WatchChanges(
        display, window, x, y, static_cast<int>(48 * perColumn), static_cast<int>(8 * perRow), seconds);
    const testsupport::PictureRate rate = testsupport::RateOf(changes, seconds);
    std::printf(
        "%5.1f pictures a second; gaps %.1f / %.1f / %.1f ms (shortest / median / longest), %.0f %% off the "
        "median by more than a quarter\n",
        rate.perSecond, 1000 * rate.shortestGap, 1000 * rate.medianGap, 1000 * rate.longestGap, 100 * rate.unevenShare);
    status = 0;
  } else {
    std::fprintf(stderr, "window_pictures: no window appeared\n");
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return status;
}
