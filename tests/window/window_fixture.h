// window_fixture.h - the window tests' fixture: an Xvfb server of the test's own, a program in it,
// driven through Xlib as a user would (keys, pointer, clicks, resizing, the close button), with
// the window's pixels read back from the server. Skips when no Xvfb can be started.
#pragma once

#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) would break gtest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headless_run.h"
#include "xvfb.h"

extern char** environ;

namespace windowtest {

using Rgb = std::array<int, 3>;

template <class Done>
inline bool WaitFor(Done done, double seconds = 10.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

using testsupport::ReadWholeFile;

inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// This process's environment less any display, with DISPLAY=`display` when given, plus `extra`.
inline std::vector<std::string> EnvironmentOnDisplay(const std::string& display,
                                                     const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("SDL_VIDEODRIVER=")) {
      continue;
    }
    env.push_back(entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The system's graphics libraries (Mesa, D-Bus) leave blocks behind at exit, some in modules
// already unloaded, which no suppression can name: a sanitized build checks the window program
// for everything but leaks.
inline std::vector<std::string> WithoutLeakCheck(std::vector<std::string> env) {
  for (std::string& entry : env) {
    if (entry.starts_with("ASAN_OPTIONS=")) {
      entry += ":detect_leaks=0";
      return env;
    }
  }
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  return env;
}

// A process in the background, its output in files; killed if still running at the end.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(); }

  bool Start(const std::string& binary, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& folder) {
    static int counter = 0;
    ++counter;
    outPath_ = testsupport::TempFile("child" + std::to_string(counter) + ".out");
    errPath_ = testsupport::TempFile("child" + std::to_string(counter) + ".err");
    pid_ = testsupport::SpawnProcess(binary, args, env, outPath_, errPath_, folder);
    return pid_ > 0;
  }

  bool Running() {
    if (pid_ <= 0) return false;
    int wstatus = 0;
    if (waitpid(pid_, &wstatus, WNOHANG) == 0) return true;
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    pid_ = -1;
    return false;
  }

  // The exit status, or -1 when it still runs after `seconds`.
  int WaitExit(double seconds = 10.0) {
    WaitFor([&] { return !Running(); }, seconds);
    return Running() ? -1 : status_;
  }

  void Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }

  void Kill() {
    if (!Running()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid() const { return pid_; }
  std::string Out() const { return ReadWholeFile(outPath_); }
  std::string Err() const { return ReadWholeFile(errPath_); }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string outPath_;
  std::string errPath_;
};

// Windows come and go with the programs: a request about one that is gone is no failure.
inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// An Xvfb server on a free display, and a connection to it.
class XServer {
 public:
  ~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // A screen of `screen` ("1024x768x24"). Empty when it runs, else why not.
  std::string Start(const std::string& screen) {
    static int counter = 0;
    const std::string why = xvfb_.Start(screen, testsupport::TempFile("xvfb" + std::to_string(++counter) + ".err"));
    if (!why.empty()) return why;
    display_ = XOpenDisplay(name().c_str());
    if (display_ == nullptr) return "cannot connect to Xvfb on " + name();
    XSetErrorHandler(IgnoreXErrors);
    return {};
  }

  Display* display() const { return display_; }
  const std::string& name() const { return xvfb_.display(); }

 private:
  testsupport::Xvfb xvfb_;
  Display* display_ = nullptr;
};

inline std::string WindowName(Display* display, Window window) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

// The shown top-level window whose name starts with `prefix`.
// The shown window whose name starts with `prefix`, among the root's children or, under a window
// manager, inside its frames.
inline Window FindWindow(Display* display, const std::string& prefix, Window under = 0, int depth = 0) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, under != 0 ? under : DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
      if (WindowName(display, children[i]).starts_with(prefix)) {
        found = children[i];
      } else if (depth < 2) {
        found = FindWindow(display, prefix, children[i], depth + 1);
      }
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

struct Key {
  KeySym symbol;
  unsigned modifiers;  // ShiftMask, ControlMask, Mod1Mask
};

// The picture's place in the window: the top left corner and the window pixels per picture pixel.
struct Layout {
  double left, top, perColumn, perRow;
  int WindowX(int column) const { return static_cast<int>(left + perColumn * (column + 0.5)); }
  int WindowY(int row) const { return static_cast<int>(top + perRow * (row + 0.5)); }
};

struct Sample {
  int column, row;
  Rgb colour;
};
// What the test program draws, through its registers at 8 bits, rounded (42 -> 170, 63 -> 255,
// 32 -> 130, 13 -> 53).
inline const Sample kSamples[] = {
    {10, 10, {255, 130, 53}}, {100, 100, {170, 0, 0}},     {250, 100, {0, 0, 170}}, {310, 190, {255, 255, 255}},
    {0, 0, {255, 130, 53}},   {319, 199, {255, 255, 255}}, {159, 50, {170, 0, 0}},  {160, 50, {0, 0, 170}},
};

class WindowTest : public ::testing::Test {
 protected:
  // The server's screen: 1024 x 768 unless a test asks for another.
  virtual std::string Screen() const { return "1024x768x24"; }

  void SetUp() override {
    const std::string why = server_.Start(Screen());
    if (!why.empty()) GTEST_SKIP() << "no X server for the window: " << why;
    display_ = server_.display();
    folder_ = testsupport::TempFile(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    if (!program_) return;
    ExpectNoSanitizerReport();
    if (HasFailure()) {
      std::fprintf(stderr, "program output:\n%s\n%s\n", program_->Out().c_str(), program_->Err().c_str());
    }
    program_.reset();
    XSync(display_, True);
  }

  // Starts the window test program and waits for its window and its first line.
  void Launch(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    LaunchProgram(WINDOW_TEST_BINARY, "windowtest", args, env);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SeesLine("ready")) << program_->Err();
  }

  // Starts `binary` in the window, in the test's folder, and waits for its window (named from
  // `name`). One program at a time.
  void LaunchProgram(const std::string& binary, const std::string& name, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}) {
    if (program_) ExpectNoSanitizerReport();
    program_.reset();
    XSync(display_, True);
    program_ = std::make_unique<Child>();
    ASSERT_TRUE(program_->Start(binary, args, WithoutLeakCheck(EnvironmentOnDisplay(server_.name(), env)), folder_));
    ASSERT_TRUE(WaitFor([&] { return (window_ = FindWindow(display_, name)) != 0 || !program_->Running(); }))
        << "no window appeared";
    ASSERT_NE(window_, 0u) << "the program ended: " << program_->Err();
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    linesRead_ = 0;
  }

  // A sanitized program reports a fault on stderr and may go on (a race under ThreadSanitizer).
  void ExpectNoSanitizerReport() {
    const std::string err = program_->Err();
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  }

  // Whether the program's main thread has been asleep in the kernel over several looks in a row,
  // as when it only waits for input (one stepping at full speed is caught awake).
  bool MainThreadAsleep() {
    const std::string stat = "/proc/" + std::to_string(program_->pid()) + "/stat";
    for (int look = 0; look < 5; ++look) {
      if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::string fields = ReadWholeFile(stat);
      const size_t name = fields.rfind(')');  // the state follows the name in brackets
      if (name == std::string::npos || name + 2 >= fields.size() || fields[name + 2] != 'S') return false;
    }
    return true;
  }

  // The window's picture now, one colour a picture pixel (its centre in the window) of `layout`;
  // only the picture's columns left..right and rows top..bottom when given (the rest stays -1).
  std::vector<Rgb> Grab(const Layout& layout, int left = 0, int top = 0, int right = 319, int bottom = 199) {
    std::vector<Rgb> picture(320 * 200, Rgb{-1, -1, -1});
    const auto [width, height] = WindowSize();
    const int x0 = layout.WindowX(left), y0 = layout.WindowY(top);
    const int x1 = std::min(width - 1, layout.WindowX(right)), y1 = std::min(height - 1, layout.WindowY(bottom));
    if (x1 < x0 || y1 < y0) return picture;
    XImage* image = XGetImage(display_, window_, x0, y0, static_cast<unsigned>(x1 - x0 + 1),
                              static_cast<unsigned>(y1 - y0 + 1), AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const int wx = layout.WindowX(x), wy = layout.WindowY(y);
        if (wx > x1 || wy > y1) continue;
        const unsigned long pixel = XGetPixel(image, wx - x0, wy - y0);
        picture[static_cast<size_t>(320 * y + x)] = {static_cast<int>(pixel >> 16 & 255),
                                                     static_cast<int>(pixel >> 8 & 255), static_cast<int>(pixel & 255)};
      }
    }
    XDestroyImage(image);
    return picture;
  }

  // Whether the screen library's crosshair of colour `colour` stands at (x, y) in `picture`: its
  // centre and the four points at distance 2 in that colour, the four at distance 1 not; points
  // off the picture (a crosshair at an edge) are clipped away, as the library clips them.
  static bool CrosshairAt(const std::vector<Rgb>& picture, int x, int y, const Rgb& colour) {
    const auto on = [](int px, int py) { return px >= 0 && py >= 0 && px < 320 && py < 200; };
    const auto at = [&](int px, int py) { return picture[static_cast<size_t>(320 * py + px)]; };
    if (!on(x, y)) return false;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}}) {
      if (on(x + dx, y + dy) && at(x + dx, y + dy) != colour) return false;
    }
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      if (on(x + dx, y + dy) && at(x + dx, y + dy) == colour) return false;
    }
    return true;
  }

  static bool CrosshairAnywhere(const std::vector<Rgb>& picture, const Rgb& colour) {
    for (int y = 2; y < 198; ++y) {
      for (int x = 2; x < 318; ++x) {
        if (CrosshairAt(picture, x, y, colour)) return true;
      }
    }
    return false;
  }

  // Whether the window shows anything of the program's picture yet (it opens black).
  bool Drawn(const Layout& layout = {0, 0, 3, 3.6}) {
    const std::vector<Rgb> picture = Grab(layout);
    return std::ranges::any_of(picture, [](const Rgb& colour) { return colour != Rgb{0, 0, 0}; });
  }

  std::array<int, 2> WindowSize() {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window_, &attributes);
    return {attributes.width, attributes.height};
  }

  Rgb PixelAt(int x, int y) {
    XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<int>(pixel >> 16 & 255), static_cast<int>(pixel >> 8 & 255), static_cast<int>(pixel & 255)};
  }

  // Waits until the window shows `colour` at (x, y); the pixel as last seen.
  Rgb WaitForPixel(int x, int y, Rgb colour) {
    Rgb seen{};
    WaitFor([&] { return (seen = PixelAt(x, y)) == colour; }, 5.0);
    return seen;
  }

  void Send(int type, KeySym symbol, unsigned state) {
    XKeyEvent event{};
    event.type = type;
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.time = ++time_;
    event.state = state;
    event.keycode = XKeysymToKeycode(display_, symbol);
    event.same_screen = True;
    XSendEvent(display_, window_, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
  }

  // Presses the modifiers, then the key, and lets all go again; the key held `held` as a hand
  // holds it, `whileHeld` called over and over meanwhile.
  void Type(Key key, std::chrono::milliseconds held = {}, const std::function<void()>& whileHeld = {}) {
    const std::pair<unsigned, KeySym> modifierKeys[] = {
        {ShiftMask, XK_Shift_L}, {ControlMask, XK_Control_L}, {Mod1Mask, XK_Alt_L}};
    unsigned state = 0;
    for (auto [mask, symbol] : modifierKeys) {
      if ((key.modifiers & mask) == 0) continue;
      Send(KeyPress, symbol, state);
      state |= mask;
    }
    Send(KeyPress, key.symbol, state);
    if (held.count() > 0) {
      XSync(display_, False);
      const auto until = std::chrono::steady_clock::now() + held;
      while (std::chrono::steady_clock::now() < until) {
        if (whileHeld) {
          whileHeld();
        } else {
          std::this_thread::sleep_for(until - std::chrono::steady_clock::now());
        }
      }
    }
    Send(KeyRelease, key.symbol, state);
    for (auto [mask, symbol] : modifierKeys) {
      if ((key.modifiers & mask) == 0) continue;
      state &= ~mask;
      Send(KeyRelease, symbol, state);
    }
    XSync(display_, False);
  }

  void Click(bool down, int x, int y, unsigned button = Button1) {
    XButtonEvent event{};
    event.type = down ? ButtonPress : ButtonRelease;
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.time = ++time_;
    event.x = x;
    event.y = y;
    event.state = down ? 0 : (button == Button1 ? Button1Mask : Button3Mask);
    event.button = button;
    event.same_screen = True;
    XSendEvent(display_, window_, True, down ? ButtonPressMask : ButtonReleaseMask, reinterpret_cast<XEvent*>(&event));
    XSync(display_, False);
  }

  // A button of the server's own pointer device, as a hand presses it (1 left, 3 right).
  void DeviceButton(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XSync(display_, False);
  }

  void MovePointer(int x, int y) {
    XWarpPointer(display_, None, window_, 0, 0, 0, 0, x, y);
    XSync(display_, False);
  }

  void CloseButton() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XSync(display_, False);
  }

  // The next `count` lines the program writes (fewer when they do not come in time).
  std::vector<std::string> NextLines(size_t count) {
    std::vector<std::string> lines;
    WaitFor(
        [&] {
          lines.clear();
          std::istringstream in(program_->Out());
          size_t index = 0;
          for (std::string line; std::getline(in, line); ++index) {
            if (index >= linesRead_ && lines.size() < count) lines.push_back(line);
          }
          return lines.size() == count;
        },
        5.0);
    linesRead_ += lines.size();
    return lines;
  }

  // Waits for `line` among the lines not read yet; the lines before it are passed over.
  bool SeesLine(const std::string& line) {
    return WaitFor(
        [&] {
          std::istringstream in(program_->Out());
          size_t index = 0;
          for (std::string seen; std::getline(in, seen); ++index) {
            if (index >= linesRead_ && seen == line) {
              linesRead_ = index + 1;
              return true;
            }
          }
          return false;
        },
        5.0);
  }

  std::vector<std::string> AllLines() {
    std::vector<std::string> lines;
    std::istringstream in(program_->Out());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::array<int, 2> PointerInWindow() {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {x, y};
  }

  // Whether the pointer's cursor, where it is now, has a pixel that shows (not the transparent
  // cursor of a hidden pointer).
  bool CursorShows() {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
    if (cursor == nullptr) return false;
    bool shows = false;
    for (size_t i = 0; i < size_t{cursor->width} * cursor->height && !shows; ++i)
      shows = (cursor->pixels[i] >> 24) != 0;
    XFree(cursor);
    return shows;
  }

  std::string Title() { return WindowName(display_, window_); }

  std::string WaitForTitle(const std::string& title) {
    std::string seen;
    WaitFor([&] { return (seen = Title()) == title; }, 5.0);
    return seen;
  }

  void ExpectPicture(const Layout& layout) {
    for (const Sample& s : kSamples) {
      EXPECT_EQ(WaitForPixel(layout.WindowX(s.column), layout.WindowY(s.row), s.colour), s.colour)
          << "picture pixel " << s.column << ", " << s.row;
    }
  }

  XServer server_;
  Display* display_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<Child> program_;
  std::string folder_;
  size_t linesRead_ = 0;
  Time time_ = 1000;
};

}  // namespace windowtest
