// The window backend run for real: an Xvfb server of the test's own, the window test program in
// it, driven through Xlib as a user would (keys, pointer, clicks, resizing, the close button),
// with the picture read back from the server. Skips when no Xvfb can be started.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) would break gtest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headless_run.h"

extern char** environ;

namespace {

using Rgb = std::array<int, 3>;

template <class Done>
bool WaitFor(Done done, double seconds = 10.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The environment less any display, plus `extra`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("SDL_VIDEODRIVER=")) {
      continue;
    }
    env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The system's graphics libraries (Mesa, D-Bus) leave blocks behind at exit, some in modules
// already unloaded, which no suppression can name: a sanitized build checks the window program
// for everything but leaks.
std::vector<std::string> WithoutLeakCheck(std::vector<std::string> env) {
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

  // `passFd`, when given, becomes the child's descriptor 3.
  bool Start(const std::string& binary, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& folder, int passFd = -1) {
    static int counter = 0;
    ++counter;
    outPath_ = testsupport::TempFile("child" + std::to_string(counter) + ".out");
    errPath_ = testsupport::TempFile("child" + std::to_string(counter) + ".err");
    pid_ = testsupport::SpawnProcess(binary, args, env, outPath_, errPath_, folder, passFd);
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
  std::string Out() const { return ReadFile(outPath_); }
  std::string Err() const { return ReadFile(errPath_); }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string outPath_;
  std::string errPath_;
};

// Windows come and go with the programs: a request about one that is gone is no failure.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// An Xvfb server of 1024 x 768 on a free display, which it picks itself.
class XServer {
 public:
  ~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
    xvfb_.Signal(SIGTERM);
    if (xvfb_.WaitExit(5.0) < 0) xvfb_.Kill();
  }

  // Empty when it runs, else why not.
  std::string Start() {
    const std::string binary = FindOnPath("Xvfb");
    if (binary.empty()) return "no Xvfb on PATH";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    const bool started = xvfb_.Start(binary, {"-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                                     EnvironmentWith({}), testsupport::TempDir(), fds[1]);
    close(fds[1]);
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    while (started && number.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0) {
      char buffer[16];
      const ssize_t got = read(fds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return "Xvfb did not start: " + xvfb_.Err();
    name_ = ":" + number.substr(0, number.find('\n'));
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) return "cannot connect to Xvfb on " + name_;
    XSetErrorHandler(IgnoreXErrors);
    return {};
  }

  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

 private:
  Child xvfb_;
  std::string name_;
  Display* display_ = nullptr;
};

std::string WindowName(Display* display, Window window) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

// The shown top-level window whose name starts with `prefix`.
Window FindWindow(Display* display, const std::string& prefix) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
          WindowName(display, children[i]).starts_with(prefix)) {
        found = children[i];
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
const Sample kSamples[] = {
    {10, 10, {255, 130, 53}}, {100, 100, {170, 0, 0}}, {250, 100, {0, 0, 170}}, {310, 190, {255, 255, 255}},
    {0, 0, {255, 130, 53}},   {319, 199, {255, 255, 255}}, {159, 50, {170, 0, 0}}, {160, 50, {0, 0, 170}},
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = server_.Start();
    if (!why.empty()) GTEST_SKIP() << "no X server for the window: " << why;
    display_ = server_.display();
    folder_ = testsupport::TempFile(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    if (!program_) return;
    if (HasFailure()) {
      std::fprintf(stderr, "program output:\n%s\n%s\n", program_->Out().c_str(), program_->Err().c_str());
    }
    program_.reset();
    XSync(display_, True);
  }

  // Starts the program in the window and waits for its window. One program at a time.
  void Launch(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    program_.reset();
    XSync(display_, True);
    program_ = std::make_unique<Child>();
    ASSERT_TRUE(program_->Start(WINDOW_TEST_PROGRAM, args, WithoutLeakCheck(EnvironmentWith(WithDisplay(env))), folder_));
    ASSERT_TRUE(WaitFor([&] { return (window_ = FindWindow(display_, "windowtest")) != 0 || !program_->Running(); }))
        << "no window appeared";
    ASSERT_NE(window_, 0u) << "the program ended: " << program_->Err();
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    linesRead_ = 0;
    ASSERT_TRUE(SeesLine("ready")) << program_->Err();
  }

  std::vector<std::string> WithDisplay(std::vector<std::string> env) {
    env.push_back("DISPLAY=" + server_.name());
    return env;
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

  // Presses the modifiers, then the key, and lets all go again.
  void Type(Key key) {
    const std::pair<unsigned, KeySym> modifierKeys[] = {{ShiftMask, XK_Shift_L}, {ControlMask, XK_Control_L},
                                                        {Mod1Mask, XK_Alt_L}};
    unsigned state = 0;
    for (auto [mask, symbol] : modifierKeys) {
      if ((key.modifiers & mask) == 0) continue;
      Send(KeyPress, symbol, state);
      state |= mask;
    }
    Send(KeyPress, key.symbol, state);
    Send(KeyRelease, key.symbol, state);
    for (auto [mask, symbol] : modifierKeys) {
      if ((key.modifiers & mask) == 0) continue;
      state &= ~mask;
      Send(KeyRelease, symbol, state);
    }
    XSync(display_, False);
  }

  void Click(bool down, int x, int y) {
    XButtonEvent event{};
    event.type = down ? ButtonPress : ButtonRelease;
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.time = ++time_;
    event.x = x;
    event.y = y;
    event.state = down ? 0 : Button1Mask;
    event.button = Button1;
    event.same_screen = True;
    XSendEvent(display_, window_, True, down ? ButtonPressMask : ButtonReleaseMask, reinterpret_cast<XEvent*>(&event));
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
    WaitFor([&] {
      lines.clear();
      std::istringstream in(program_->Out());
      size_t index = 0;
      for (std::string line; std::getline(in, line); ++index) {
        if (index >= linesRead_ && lines.size() < count) lines.push_back(line);
      }
      return lines.size() == count;
    }, 5.0);
    linesRead_ += lines.size();
    return lines;
  }

  // Waits for `line` among the lines not read yet; the lines before it are passed over.
  bool SeesLine(const std::string& line) {
    return WaitFor([&] {
      std::istringstream in(program_->Out());
      size_t index = 0;
      for (std::string seen; std::getline(in, seen); ++index) {
        if (index >= linesRead_ && seen == line) {
          linesRead_ = index + 1;
          return true;
        }
      }
      return false;
    }, 5.0);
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

TEST_F(WindowTest, ShowsThePictureThroughTheRegistersAtTheChosenShapeAndScale) {
  struct Case {
    std::vector<std::string> args;
    int width, height;
    Layout layout;
  };
  // The 1024 x 768 screen takes 3 times 320 x 240 (4:3), or 3 times 320 x 200 with square pixels.
  const Case cases[] = {
      {{}, 960, 720, {0, 0, 3, 3.6}},
      {{"--square-pixels"}, 960, 600, {0, 0, 3, 3}},
      {{"--scale", "2"}, 640, 480, {0, 0, 2, 2.4}},
      {{"--scale", "1", "--square-pixels"}, 320, 200, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Launch(c.args);
    if (HasFatalFailure()) return;
    EXPECT_EQ(WindowSize(), (std::array<int, 2>{c.width, c.height}));
    ExpectPicture(c.layout);
  }
}

// Xvfb has no graphics card: its GL is Mesa's software rasterizer, whose threads would scale and
// upload every picture. The window presents through its own surface instead and starts none.
TEST_F(WindowTest, ASoftwareRendererIsNotUsedAndStartsNoThreads) {
  Launch({});
  ASSERT_FALSE(HasFatalFailure());
  ExpectPicture({0, 0, 3, 3.6});
  std::vector<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(program_->pid()) + "/task")) {
    std::string name = ReadFile(task.path().string() + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    threads.push_back(name);
  }
  for (const std::string& name : threads) {
    EXPECT_FALSE(name.starts_with("llvmpipe") || name.starts_with("softpipe")) << name;
  }
  EXPECT_LE(threads.size(), 3u) << ::testing::PrintToString(threads);
}

TEST_F(WindowTest, LetterboxesAResizedWindowAndMapsThePointerThroughTheBorders) {
  Launch({});
  ASSERT_FALSE(HasFatalFailure());
  XMoveResizeWindow(display_, window_, 0, 0, 1000, 760);
  XSync(display_, False);
  // Still 3 times 320 x 240, centred: borders of 20 on each side.
  const Layout layout{20, 20, 3, 3.6};
  // The old picture had its orange corner where the border now is.
  EXPECT_EQ(WaitForPixel(5, 5, {0, 0, 0}), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(995, 755), (Rgb{0, 0, 0}));
  ExpectPicture(layout);

  // The driver's column is twice the picture's; off the picture it stops at the edge.
  struct Step {
    const char* what;
    int x, y;
    int down;  // -1 move only, 0 release, 1 press
    const char* line;
  };
  const Step steps[] = {
      {"move", layout.WindowX(100), layout.WindowY(150), -1, "mouse 200 150 0"},
      {"press", layout.WindowX(100), layout.WindowY(150), 1, "mouse 200 150 1"},
      {"release", layout.WindowX(100), layout.WindowY(150), 0, "mouse 200 150 0"},
      {"corner", layout.WindowX(0), layout.WindowY(0), -1, "mouse 0 0 0"},
      {"border above the picture", layout.WindowX(30), 10, -1, "mouse 60 0 0"},
      {"bottom row", layout.WindowX(5), layout.WindowY(199), -1, "mouse 10 199 0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.down < 0) {
      MovePointer(s.x, s.y);
    } else {
      Click(s.down == 1, s.x, s.y);
    }
    EXPECT_EQ(NextLines(1), std::vector<std::string>{s.line});
  }
}

// SDL's warping form of relative mode (chosen through its environment) turns pointer warps into
// relative motion, so the capture can be driven without a real mouse.
TEST_F(WindowTest, AnEventMouseHandlerCapturesTheMouseUntilReleasedAndAClickTakesItBack) {
  Launch({"--speed", "max"}, {"SDL_MOUSE_RELATIVE_MODE_WARP=1"});
  ASSERT_FALSE(HasFatalFailure());
  const std::array<int, 2> centre{480, 360};
  MovePointer(100, 100);
  ASSERT_TRUE(SeesLine("mouse 66 27 0"));
  EXPECT_NE(PointerInWindow(), centre) << "captured before any handler";

  Type({XK_h, 0});
  ASSERT_TRUE(SeesLine("key 104"));
  EXPECT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0)) << "not captured";
  // SDL loses the first motion after its warp to the centre; it warps back after each motion.
  MovePointer(centre[0] + 1, centre[1]);
  EXPECT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0));
  // 30 and 36 window pixels are 10 picture pixels each way: 40 mickeys.
  MovePointer(centre[0] + 30, centre[1] + 36);
  EXPECT_TRUE(SeesLine("motion 40 40"));
  EXPECT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0));
  MovePointer(centre[0] - 3, centre[1] - 9);
  EXPECT_TRUE(SeesLine("motion -4 -10"));

  Type({XK_F10, ControlMask});
  Type({XK_x, 0});
  ASSERT_TRUE(SeesLine("key 120"));
  MovePointer(700, 600);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(PointerInWindow(), (std::array<int, 2>{700, 600})) << "still captured";

  // The click that takes the mouse back is the program's no more than the motion of capturing.
  const size_t fromClick = AllLines().size();
  Click(true, 700, 600);
  Click(false, 700, 600);
  EXPECT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0)) << "not captured again";
  Type({XK_x, 0});
  ASSERT_TRUE(SeesLine("key 120"));
  const std::vector<std::string> lines = AllLines();
  for (size_t i = fromClick; i < lines.size(); ++i) EXPECT_FALSE(lines[i].ends_with(" 1")) << lines[i];
}

TEST_F(WindowTest, PlaysAScriptAsTheHeadlessMachineDoesAndThenListensToTheUser) {
  const std::string script = folder_ + "/input.txt";
  std::ofstream(script) << "wait 2\nkey a\nmove 10 20\nwait 1\npress left\n";
  Launch({"--script", script});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(NextLines(3), (std::vector<std::string>{"key 97", "mouse 20 20 0", "mouse 20 20 1"}));
  Type({XK_b, 0});
  EXPECT_EQ(NextLines(1), std::vector<std::string>{"key 98"});
  EXPECT_TRUE(program_->Running());
}

TEST_F(WindowTest, KeysArriveWithThePcCodes) {
  Launch({"--speed", "max"});
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    Key key;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{XK_a, 0}, {"key 97"}},
      {{XK_b, ShiftMask}, {"key 66"}},
      {{XK_space, 0}, {"key 32"}},
      {{XK_Return, 0}, {"key 13"}},
      {{XK_KP_Enter, 0}, {"key 13"}},
      {{XK_BackSpace, 0}, {"key 8"}},
      {{XK_Tab, 0}, {"key 9"}},
      {{XK_Up, 0}, {"key 0", "key 72"}},
      {{XK_Left, 0}, {"key 0", "key 75"}},
      {{XK_Page_Down, 0}, {"key 0", "key 81"}},
      {{XK_Delete, 0}, {"key 0", "key 83"}},
      {{XK_F1, 0}, {"key 0", "key 59"}},
      {{XK_F10, 0}, {"key 0", "key 68"}},
      {{XK_F12, 0}, {"key 0", "key 134"}},
      {{XK_F11, ShiftMask}, {"key 0", "key 133"}},
      {{XK_q, Mod1Mask}, {"key 0", "key 16"}},
      {{XK_m, Mod1Mask}, {"key 0", "key 50"}},
      {{XK_a, ControlMask}, {"key 1"}},
      {{XK_z, ControlMask}, {"key 26"}},
      {{XK_Escape, 0}, {"key 27"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.key.symbol) + std::string(" modifiers ") + std::to_string(c.key.modifiers));
    Type(c.key);
    EXPECT_EQ(NextLines(c.lines.size()), c.lines);
  }
  EXPECT_EQ(program_->WaitExit(), 0);
}

TEST_F(WindowTest, TextModeShowsBlackAndEveryChangeIsPresented) {
  Launch({"--speed", "max"});
  ASSERT_FALSE(HasFatalFailure());
  const Layout layout{0, 0, 3, 3.6};
  ASSERT_EQ(WaitForPixel(layout.WindowX(100), layout.WindowY(100), {170, 0, 0}), (Rgb{170, 0, 0}));
  Type({XK_t, 0});
  EXPECT_EQ(WaitForPixel(layout.WindowX(100), layout.WindowY(100), {0, 0, 0}), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(layout.WindowX(310), layout.WindowY(190)), (Rgb{0, 0, 0}));
  Type({XK_g, 0});
  EXPECT_EQ(WaitForPixel(layout.WindowX(100), layout.WindowY(100), {170, 0, 0}), (Rgb{170, 0, 0}));
  // By now the program only waits; a change must still reach the window.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Type({XK_p, 0});
  EXPECT_EQ(WaitForPixel(layout.WindowX(110), layout.WindowY(110), {255, 255, 255}), (Rgb{255, 255, 255}));
  EXPECT_EQ(NextLines(3), (std::vector<std::string>{"key 116", "key 103", "key 112"}));
}

TEST_F(WindowTest, SpeedHotkeysHalveAndDoubleWithinTheLimits) {
  struct Case {
    std::vector<std::string> args;
    std::string first;
    std::vector<std::pair<KeySym, std::string>> presses;  // Ctrl+key, then the title
  };
  const Case cases[] = {
      {{}, "windowtest - 60 steps/s", {{XK_F12, "windowtest - 120 steps/s"}, {XK_F11, "windowtest - 60 steps/s"},
                                       {XK_F11, "windowtest - 30 steps/s"}}},
      {{"--speed", "2"}, "windowtest - 2 steps/s", {{XK_F11, "windowtest - 1 steps/s"}, {XK_F11, "windowtest - 1 steps/s"}}},
      {{"--speed", "100000"}, "windowtest - 100000 steps/s",
       {{XK_F12, "windowtest - max"}, {XK_F12, "windowtest - max"}, {XK_F11, "windowtest - 100000 steps/s"},
        {XK_F11, "windowtest - 50000 steps/s"}}},
      {{"--speed", "max"}, "windowtest - max", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Launch(c.args);
    if (HasFatalFailure()) return;
    EXPECT_EQ(WaitForTitle(c.first), c.first);
    for (const auto& [key, title] : c.presses) {
      // A key the program sees in between shows that the hotkey before it was taken.
      Type({key, ControlMask});
      Type({XK_x, 0});
      EXPECT_EQ(NextLines(1), std::vector<std::string>{"key 120"});
      EXPECT_EQ(WaitForTitle(title), title);
    }
  }
}

TEST_F(WindowTest, ScreenshotsTakeFreshNamesInTheCurrentFolder) {
  Launch({});
  ASSERT_FALSE(HasFatalFailure());
  const std::string taken = folder_ + "/windowtest-001.png";
  std::ofstream(taken) << "mine";
  const Layout layout{0, 0, 3, 3.6};
  ASSERT_EQ(WaitForPixel(layout.WindowX(100), layout.WindowY(100), {170, 0, 0}), (Rgb{170, 0, 0}));
  for (const char* name : {"windowtest-002.png", "windowtest-003.png"}) {
    SCOPED_TRACE(name);
    Type({XK_F5, ControlMask});
    EXPECT_TRUE(WaitFor([&] { return program_->Err().find(name) != std::string::npos; }, 5.0)) << program_->Err();
    const std::string png = ReadFile(folder_ + "/" + name);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
  EXPECT_EQ(ReadFile(taken), "mine");
  EXPECT_TRUE(program_->Running());
}

TEST_F(WindowTest, EndsAtOnceWithStatusZeroOnSignalsAndOnClosing) {
  struct Case {
    const char* what;
    int signal;  // 0: the window's close button
  };
  for (const Case& c : {Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}, Case{"close button", 0}}) {
    SCOPED_TRACE(c.what);
    Launch({});
    if (HasFatalFailure()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(program_->Running()) << "the program did not stay up: " << program_->Err();
    if (c.signal != 0) {
      program_->Signal(c.signal);
    } else {
      CloseButton();
    }
    EXPECT_EQ(program_->WaitExit(), 0) << program_->Err();
  }
}

TEST(WindowWithoutDisplayTest, SaysSoInOneLineAndEndsWithStatusOne) {
  Child program;
  ASSERT_TRUE(program.Start(WINDOW_TEST_PROGRAM, {}, EnvironmentWith({}), testsupport::TempDir()));
  ASSERT_EQ(program.WaitExit(), 1);
  const std::string err = program.Err();
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(program.Out(), "");
}

}  // namespace
