// The window backend run for real under Xvfb with the window test program: picture, layout,
// keys, mouse and capture, scripts, hotkeys, screenshots, ways out.
#include "window_fixture.h"

#include <algorithm>

#include "gif_frames.h"
#include "window_test_dots.h"

namespace windowtest {
namespace {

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
      // Too large for the screen: the largest that fits, said on stderr.
      {{"--scale", "5"}, 960, 720, {0, 0, 3, 3.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Launch(c.args);
    if (HasFatalFailure()) return;
    EXPECT_EQ(WindowSize(), (std::array<int, 2>{c.width, c.height}));
    ExpectPicture(c.layout);
    const bool tooLarge = c.args.size() == 2 && c.args[1] == "5";
    EXPECT_EQ(program_->Err(), tooLarge ? "windowtest: --scale 5 does not fit the screen; scale 3\n" : "");
  }
}

// Xvfb has no graphics card: its GL is Mesa's software rasterizer, whose threads would scale and
// upload every picture. The window presents through its own surface instead and starts none.
// The names of the threads of process `pid`.
std::vector<std::string> ThreadNames(int pid) {
  std::vector<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::string name = ReadWholeFile(task.path().string() + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    threads.push_back(name);
  }
  return threads;
}

TEST_F(WindowTest, ASoftwareRendererIsNotUsedAndStartsNoThreads) {
  // A fresh shader cache, as on a first run: Mesa would write it from threads of its own.
  Launch({}, {"XDG_CACHE_HOME=" + folder_ + "/cache"});
  ASSERT_FALSE(HasFatalFailure());
  ExpectPicture({0, 0, 3, 3.6});
  const std::vector<std::string> threads = ThreadNames(program_->pid());
  EXPECT_EQ(std::count(threads.begin(), threads.end(), "presenter"), 1) << "the surface path's thread";
  for (const std::string& name : threads) {
    // Mesa's rasterizer threads, and its queues' (the shader disk cache's "PROGRAM:disk$0").
    EXPECT_FALSE(name.starts_with("llvmpipe") || name.starts_with("softpipe") ||
                 name.find(":disk$") != std::string::npos)
        << name;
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

  EXPECT_EQ(WaitForTitle("windowtest - max - F1 help"), "windowtest - max - F1 help");
  EXPECT_FALSE(CursorShows()) << "over the picture the program draws its own pointer";
  Type({XK_h, 0});
  ASSERT_TRUE(SeesLine("key 104"));
  EXPECT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0)) << "not captured";
  // The title says how to get the mouse back.
  EXPECT_EQ(WaitForTitle("windowtest - max - Ctrl+F10 releases the mouse"),
            "windowtest - max - Ctrl+F10 releases the mouse");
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
  // The host pointer comes back where the captured motion left the machine's: picture (42, 34).
  const Layout layout{0, 0, 3, 3.6};
  const std::array<int, 2> released{layout.WindowX(42), layout.WindowY(34)};
  EXPECT_TRUE(WaitFor([&] { return PointerInWindow() == released; }, 5.0))
      << PointerInWindow()[0] << ", " << PointerInWindow()[1];
  EXPECT_EQ(WaitForTitle("windowtest - max - F1 help"), "windowtest - max - F1 help");
  // Released, the desktop pointer shows where the hand is, over the picture too.
  EXPECT_TRUE(WaitFor([&] { return CursorShows(); }, 5.0)) << "the pointer is hidden";
  MovePointer(700, 600);
  // A key seen after the motion: the window has handled the motion too.
  Type({XK_x, 0});
  ASSERT_TRUE(SeesLine("key 120"));
  EXPECT_EQ(PointerInWindow(), (std::array<int, 2>{700, 600})) << "still captured";
  EXPECT_TRUE(CursorShows()) << "the pointer is hidden";

  // The click that takes the mouse back is the program's no more than the motion of capturing.
  const size_t fromClick = AllLines().size();
  Click(true, 700, 600);
  Click(false, 700, 600);
  EXPECT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0)) << "not captured again";
  EXPECT_EQ(WaitForTitle("windowtest - max - Ctrl+F10 releases the mouse"),
            "windowtest - max - Ctrl+F10 releases the mouse");
  Type({XK_x, 0});
  ASSERT_TRUE(SeesLine("key 120"));
  const std::vector<std::string> lines = AllLines();
  for (size_t i = fromClick; i < lines.size(); ++i) EXPECT_FALSE(lines[i].ends_with(" 1")) << lines[i];
}

// A tap on a touchpad sends the press and the release together; the program reads the mouse once
// a step (60 a second). Each press is held until a read has seen it.
TEST_F(WindowTest, EveryShortClickIsSeenByAPolledProgram) {
  Launch({});
  ASSERT_FALSE(HasFatalFailure());
  const Layout layout{0, 0, 3, 3.6};
  const int x = layout.WindowX(50), y = layout.WindowY(60);
  MovePointer(x, y);
  ASSERT_TRUE(SeesLine("mouse 100 60 0"));
  constexpr int kTaps = 10;
  for (int i = 0; i < kTaps; ++i) {
    SCOPED_TRACE(i);
    Click(true, x, y);
    Click(false, x, y);
    // The next tap once the program has read this one through.
    ASSERT_TRUE(SeesLine("mouse 100 60 1"));
    ASSERT_TRUE(SeesLine("mouse 100 60 0"));
  }
  Type({XK_x, 0});
  ASSERT_TRUE(SeesLine("key 120"));
  const std::vector<std::string> lines = AllLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "mouse 100 60 1"), kTaps);
  EXPECT_EQ(lines[lines.size() - 2], "mouse 100 60 0") << "the last release";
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
      {{XK_F1, ShiftMask}, {"key 0", "key 59"}},  // F1 alone opens the window's help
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
  // Once the program only waits (asleep), a change must still reach the window.
  ASSERT_TRUE(WaitFor([&] { return MainThreadAsleep(); }, 5.0)) << "the program does not sleep";
  Type({XK_p, 0});
  EXPECT_EQ(WaitForPixel(layout.WindowX(110), layout.WindowY(110), {255, 255, 255}), (Rgb{255, 255, 255}));
  EXPECT_EQ(NextLines(3), (std::vector<std::string>{"key 116", "key 103", "key 112"}));
}

// The window shows only what changed since the last present: scattered single pixels, short runs
// and both edges, set and taken back, and a register change that changes no picture byte. Every
// window pixel must then be the picture's, through the registers.
TEST_F(WindowTest, EveryPixelOfTheWindowFollowsThePictureThroughSmallChanges) {
  Launch({"--speed", "max"});
  ASSERT_FALSE(HasFatalFailure());
  const Layout layout{0, 0, 3, 3.6};
  ExpectPicture(layout);
  bool dots = false, green = false;
  // The test program's picture, as the window must show it.
  const auto expected = [&](int column, int row) -> Rgb {
    const bool dot = dots && std::ranges::find(kDotRows, row) != std::end(kDotRows) &&
                     std::ranges::find(kDotColumns, column) != std::end(kDotColumns);
    if (dot || (column >= 300 && row >= 180)) return {255, 255, 255};
    if (column < 20 && row < 20) return {255, 130, 53};
    if (column < 160) return green ? Rgb{0, 255, 0} : Rgb{170, 0, 0};
    return {0, 0, 170};
  };
  // Window pixels unlike the picture (the n-th window row shows picture row n * 200 / 720).
  const auto wrongPixels = [&] {
    XImage* image = XGetImage(display_, window_, 0, 0, 960, 720, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int wrong = 0;
    for (int y = 0; y < 720; ++y) {
      for (int x = 0; x < 960; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const Rgb shown{static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
        wrong += shown == expected(x / 3, y * 200 / 720) ? 0 : 1;
      }
    }
    XDestroyImage(image);
    return wrong;
  };
  EXPECT_TRUE(WaitFor([&] { return wrongPixels() == 0; }, 5.0)) << wrongPixels() << " pixels wrong at the start";
  const struct {
    KeySym key;
    bool* toggles;
  } steps[] = {{XK_d, &dots}, {XK_r, &green}, {XK_d, &dots}, {XK_d, &dots}, {XK_r, &green}, {XK_d, &dots}};
  for (const auto& step : steps) {
    Type({step.key, 0});
    *step.toggles = !*step.toggles;
    EXPECT_TRUE(WaitFor([&] { return wrongPixels() == 0; }, 5.0))
        << wrongPixels() << " pixels wrong with dots " << dots << ", green " << green;
  }
}

// The grey of the console's characters among the window's pixels from (0, 0) to (width, height).
int GreyPixels(Display* display, Window window, int width, int height) {
  XImage* image =
      XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int grey = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) grey += XGetPixel(image, x, y) == 0xAAAAAA ? 1 : 0;
  }
  XDestroyImage(image);
  return grey;
}

// What the program writes to the console shows over the graphics picture and on the window's text
// screen (and the terminal keeps it); a mode change clears the screen as on the PC. On both ways
// of presenting: the renderer's (a graphics card's, forced here under Mesa's software GL) and the
// surface's.
TEST_F(WindowTest, ConsoleLinesShowOverThePictureAndOnTheTextScreenOnBothPaths) {
  if (!std::filesystem::exists("/usr/share/consolefonts/Uni2-VGA16.psf.gz") ||
      !std::filesystem::exists("/usr/share/consolefonts/Uni2-VGA8.psf.gz")) {
    GTEST_SKIP() << "no VGA console fonts (Debian's console-setup-linux)";
  }
  for (const bool renderer : {false, true}) {
    SCOPED_TRACE(renderer ? "renderer" : "surface");
    Launch({}, {renderer ? "LATTICE_PRESENT=renderer" : "LATTICE_PRESENT=surface"});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> threads = ThreadNames(program_->pid());
    EXPECT_EQ(std::count(threads.begin(), threads.end(), "presenter"), renderer ? 0 : 1) << "the path taken";
    const Layout layout{0, 0, 3, 3.6};
    ExpectPicture(layout);
    // Over the picture: cells of 8 x 8 picture pixels (28.8 window rows), the rest of the picture
    // as it was.
    Type({XK_w, 0});
    ASSERT_TRUE(SeesLine("bonjour"));
    EXPECT_TRUE(WaitFor([&] { return GreyPixels(display_, window_, 7 * 24, 29) > 100; }, 5.0)) << "over the picture";
    EXPECT_EQ(GreyPixels(display_, window_, 960, 720), GreyPixels(display_, window_, 7 * 24, 29)) << "one line";
    EXPECT_EQ(PixelAt(layout.WindowX(100), layout.WindowY(100)), (Rgb{170, 0, 0}));
    EXPECT_EQ(PixelAt(layout.WindowX(10), layout.WindowY(15)), (Rgb{255, 130, 53})) << "below the line";
    Type({XK_t, 0});
    ASSERT_TRUE(SeesLine("key 116"));
    // Text rows are 720 / 25 window pixels high; the mode change cleared the screen.
    EXPECT_TRUE(WaitFor([&] { return GreyPixels(display_, window_, 960, 720) == 0; }, 5.0)) << "cleared";
    Type({XK_w, 0});
    ASSERT_TRUE(SeesLine("bonjour"));
    EXPECT_TRUE(WaitFor([&] { return GreyPixels(display_, window_, 7 * 12, 28) > 100; }, 5.0)) << "text screen";
    EXPECT_EQ(GreyPixels(display_, window_, 960, 720), GreyPixels(display_, window_, 7 * 12, 28)) << "one line";
  }
}

TEST_F(WindowTest, SpeedHotkeysWalkTheLadderWithinTheLimits) {
  struct Case {
    std::vector<std::string> args;
    std::string first;
    std::vector<std::pair<KeySym, std::string>> presses;  // Ctrl+key, then the title
  };
  const Case cases[] = {
      {{},
       "windowtest - 60 steps/s - F1 help",
       {{XK_F12, "windowtest - 120 steps/s - F1 help"},
        {XK_F11, "windowtest - 60 steps/s - F1 help"},
        {XK_F11, "windowtest - 30 steps/s - F1 help"}}},
      {{"--speed", "2"},
       "windowtest - 2 steps/s - F1 help",
       {{XK_F11, "windowtest - 1 step/s - F1 help"}, {XK_F11, "windowtest - 1 step/s - F1 help"}}},
      {{"--speed", "100000"},
       "windowtest - 100000 steps/s - F1 help",
       {{XK_F12, "windowtest - max - F1 help"},
        {XK_F12, "windowtest - max - F1 help"},
        {XK_F11, "windowtest - 100000 steps/s - F1 help"},
        {XK_F11, "windowtest - 61440 steps/s - F1 help"}}},
      {{"--speed", "max"}, "windowtest - max - F1 help", {}},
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
    const std::string png = ReadWholeFile(folder_ + "/" + name);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
  EXPECT_EQ(ReadWholeFile(taken), "mine");
  EXPECT_TRUE(program_->Running());
}

// ---- Recording ----------------------------------------------------------------------------------

TEST_F(WindowTest, CtrlF7StartsAndStopsARecordingUnderAFreshNameAndTheTitleSaysSo) {
  const std::string taken = folder_ + "/windowtest-001.gif";
  std::ofstream(taken) << "mine";
  Launch({});
  ASSERT_FALSE(HasFatalFailure());
  const Layout layout{0, 0, 3, 3.6};
  ASSERT_EQ(WaitForPixel(layout.WindowX(100), layout.WindowY(100), {170, 0, 0}), (Rgb{170, 0, 0}));
  const std::string gif = folder_ + "/windowtest-002.gif";

  Type({XK_F7, ControlMask});
  EXPECT_TRUE(
      WaitFor([&] { return program_->Err().find("windowtest: recording to " + gif) != std::string::npos; }, 5.0))
      << program_->Err();
  EXPECT_EQ(WaitForTitle("windowtest - 60 steps/s - recording - F1 help"),
            "windowtest - 60 steps/s - recording - F1 help");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Type({XK_p, 0});
  EXPECT_EQ(WaitForPixel(layout.WindowX(110), layout.WindowY(110), {255, 255, 255}), (Rgb{255, 255, 255}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Type({XK_F7, ControlMask});
  EXPECT_TRUE(WaitFor(
      [&] { return program_->Err().find("windowtest: recording written to " + gif) != std::string::npos; }, 5.0))
      << program_->Err();
  EXPECT_EQ(WaitForTitle("windowtest - 60 steps/s - F1 help"), "windowtest - 60 steps/s - F1 help");

  const testsupport::GifMovie movie = testsupport::ReadGif(gif);
  ASSERT_EQ(movie.error, "");
  ASSERT_GE(movie.frames.size(), 2u);
  const auto& first = movie.frames.front();
  const auto& last = movie.frames.back();
  EXPECT_EQ(first.colours[320 * 100 + 100], (testsupport::Rgb{170, 0, 0}));
  EXPECT_EQ(first.colours[320 * 10 + 10], (testsupport::Rgb{255, 130, 53}));
  EXPECT_EQ(last.colours[320 * 110 + 110], (testsupport::Rgb{255, 255, 255})) << "the square painted meanwhile";
  EXPECT_EQ(last.indices[320 * 110 + 110], 15);
  // About 0.6 s went by, in 50ths of a second.
  EXPECT_GE(movie.TotalDelay(), 50);
  EXPECT_LE(movie.TotalDelay(), 2000);
  for (const auto& frame : movie.frames) EXPECT_GE(frame.delay, 2);
  EXPECT_EQ(ReadWholeFile(taken), "mine");

  // The next one takes the next name; Escape ends the program and writes it whole.
  Type({XK_F7, ControlMask});
  const std::string next = folder_ + "/windowtest-003.gif";
  EXPECT_TRUE(
      WaitFor([&] { return program_->Err().find("windowtest: recording to " + next) != std::string::npos; }, 5.0))
      << program_->Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Type({XK_Escape, 0});
  EXPECT_EQ(program_->WaitExit(), 0);
  EXPECT_EQ(testsupport::ReadGif(next).error, "");
  EXPECT_FALSE(std::filesystem::exists(next + ".part"));
}

TEST_F(WindowTest, ARecordingFromTheStartIsWholeAfterSignalsAndClosing) {
  for (int signal : {SIGTERM, SIGINT, 0}) {  // 0: the close button
    SCOPED_TRACE(signal);
    const std::string gif = folder_ + "/run" + std::to_string(signal) + ".gif";
    Launch({"--record", gif});
    if (HasFatalFailure()) return;
    const Layout layout{0, 0, 3, 3.6};
    ASSERT_EQ(WaitForPixel(layout.WindowX(100), layout.WindowY(100), {170, 0, 0}), (Rgb{170, 0, 0}));
    Type({XK_p, 0});
    ASSERT_EQ(WaitForPixel(layout.WindowX(110), layout.WindowY(110), {255, 255, 255}), (Rgb{255, 255, 255}));
    // Shown, and held for a few of the recording's frames (50 a second) before the end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (signal != 0) {
      program_->Signal(signal);
    } else {
      CloseButton();
    }
    EXPECT_EQ(program_->WaitExit(), 0) << program_->Err();
    EXPECT_NE(program_->Err().find("windowtest: recording written to " + gif), std::string::npos) << program_->Err();
    const testsupport::GifMovie movie = testsupport::ReadGif(gif);
    ASSERT_EQ(movie.error, "");
    EXPECT_EQ(movie.frames.front().colours[320 * 100 + 100], (testsupport::Rgb{170, 0, 0}));
    EXPECT_EQ(movie.frames.back().colours[320 * 110 + 110], (testsupport::Rgb{255, 255, 255}));
    EXPECT_FALSE(std::filesystem::exists(gif + ".part"));
  }
}

// The pHYs chunk of a PNG: pixels per unit across and down.
std::array<uint32_t, 2> PixelsPerUnit(const std::string& png) {
  const size_t at = png.find("pHYs");
  if (at == std::string::npos || at + 12 > png.size()) return {0, 0};
  const auto word = [&](size_t i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<uint8_t>(png[i + k]);
    return v;
  };
  return {word(at + 4), word(at + 8)};
}

// A PNG's width and height.
std::array<uint32_t, 2> PngSize(const std::string& png) {
  const auto word = [&](size_t i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4 && i + k < png.size(); ++k) v = v << 8 | static_cast<uint8_t>(png[i + k]);
    return v;
  };
  return {word(16), word(20)};
}

// A screenshot records the pixel shape the window shows: the picture itself, 5 wide to 6 high,
// or square; with --shot-scale, the size shown in square pixels (the window's own scale: 3 in
// the 1024 x 768 screen). The title says for a moment that one was taken.
TEST_F(WindowTest, ScreenshotsRecordThePixelShapeShownAndTheTitleSaysSo) {
  struct Case {
    std::vector<std::string> args;
    std::array<uint32_t, 2> size;
    std::array<uint32_t, 2> perUnit;
  };
  const Case cases[] = {
      {{}, {320, 200}, {6, 5}},
      {{"--square-pixels"}, {320, 200}, {1, 1}},
      {{"--shot-scale", "2"}, {640, 480}, {1, 1}},
      {{"--shot-scale", "2", "--square-pixels"}, {640, 400}, {1, 1}},
      {{"--shot-scale", "window"}, {960, 720}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::filesystem::remove(folder_ + "/windowtest-001.png");
    Launch(c.args);
    if (HasFatalFailure()) return;
    Type({XK_F5, ControlMask});
    EXPECT_TRUE(WaitFor([&] { return program_->Err().find("windowtest-001.png") != std::string::npos; }, 5.0));
    EXPECT_NE(program_->Err().find("windowtest: screenshot written to /"), std::string::npos) << program_->Err();
    const std::string png = ReadWholeFile(folder_ + "/windowtest-001.png");
    EXPECT_EQ(PngSize(png), c.size);
    EXPECT_EQ(PixelsPerUnit(png), c.perUnit);
    const std::string noted = "windowtest - 60 steps/s - F1 help - screenshot windowtest-001.png";
    EXPECT_EQ(WaitForTitle(noted), noted);
    EXPECT_EQ(WaitForTitle("windowtest - 60 steps/s - F1 help"), "windowtest - 60 steps/s - F1 help")
        << "the note stays";
  }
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
    // Up, drawn and answering keys.
    ExpectPicture({0, 0, 3, 3.6});
    Type({XK_x, 0});
    EXPECT_TRUE(SeesLine("key 120"));
    EXPECT_TRUE(program_->Running()) << "the program did not stay up: " << program_->Err();
    if (c.signal != 0) {
      program_->Signal(c.signal);
    } else {
      CloseButton();
    }
    EXPECT_EQ(program_->WaitExit(), 0) << program_->Err();
  }
}

// Fullscreen needs a window manager to grant it: a small one from Debian, started in the test's
// server, as a desktop would have.
TEST_F(WindowTest, FullscreenFromTheOptionAndBothHotkeysLetterboxesThePicture) {
  const std::string openbox = FindOnPath("openbox");
  if (openbox.empty()) GTEST_SKIP() << "no openbox on PATH: fullscreen not tested";
  Child manager;
  ASSERT_TRUE(manager.Start(openbox, {}, EnvironmentOnDisplay(server_.name()), folder_));
  // Up once it has named its check window on the root.
  ASSERT_TRUE(WaitFor([&] {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return !manager.Running();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const bool named = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &value) == Success &&
                       count == 1;
    if (value != nullptr) XFree(value);
    return named || !manager.Running();
  })) << "openbox did not start";
  ASSERT_TRUE(manager.Running()) << manager.Err();
  // The 1024 x 768 screen holds 3 times 320 x 240, with borders of 32 and 24.
  const Layout full{32, 24, 3, 3.6};
  const std::array<int, 2> screen{1024, 768};
  const auto fullscreen = [&] { return WaitFor([&] { return WindowSize() == screen; }, 10.0); };
  const auto windowed = [&] { return WaitFor([&] { return WindowSize() != screen; }, 10.0); };

  Launch({"--fullscreen"});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(fullscreen()) << WindowSize()[0] << " x " << WindowSize()[1];
  ExpectPicture(full);
  EXPECT_EQ(WaitForPixel(5, 5, {0, 0, 0}), (Rgb{0, 0, 0})) << "the border";

  // The window manager moves the focus as the window changes; keys go where a user's would.
  const auto focusedType = [&](const Key& key) {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    Type(key);
  };
  for (const Key& toggle : {Key{XK_F11, 0}, Key{XK_Return, Mod1Mask}}) {
    SCOPED_TRACE(XKeysymToString(toggle.symbol));
    // Each toggle only once the last has settled, the picture drawn anew (as a user's would come).
    focusedType(toggle);
    EXPECT_TRUE(windowed());
    ExpectPicture({0, 0, 3, 3.6});
    focusedType(toggle);
    EXPECT_TRUE(fullscreen());
    ExpectPicture(full);
  }
  // The hotkeys are the window's: the program saw only this key (and the pointer, which the
  // window's moves may have put elsewhere in the picture).
  Type({XK_x, 0});
  ASSERT_TRUE(SeesLine("key 120"));
  std::vector<std::string> keys;
  for (const std::string& line : AllLines()) {
    if (line.starts_with("key ")) keys.push_back(line);
  }
  EXPECT_EQ(keys, std::vector<std::string>{"key 120"});
  program_.reset();
  manager.Kill();
}

TEST(WindowWithoutDisplayTest, SaysSoInOneLineAndEndsWithStatusOne) {
  Child program;
  ASSERT_TRUE(program.Start(WINDOW_TEST_BINARY, {}, EnvironmentOnDisplay(""), testsupport::TempDir()));
  ASSERT_EQ(program.WaitExit(), 1);
  const std::string err = program.Err();
  EXPECT_TRUE(err.starts_with("windowtest: cannot open a window (no display)")) << err;
  // What runs without a display: a headless run needs a script, and the README's are there.
  EXPECT_NE(err.find("--headless --script FILE"), std::string::npos) << err;
  EXPECT_NE(err.find("docs/scripts"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(program.Out(), "");
}

}  // namespace
}  // namespace windowtest
