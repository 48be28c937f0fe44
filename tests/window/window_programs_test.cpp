// The six programs in the window under Xvfb, watched over time as a user sees them: what stands
// in the PC's picture memory for a noticeable part of a step reaches the window.
#include "window_fixture.h"  // first: gtest before Xlib

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "gif_frames.h"
#include "headless_run.h"
#include "picture_watch.h"
#include "wave320_panel.h"

namespace windowtest {
namespace {

// Xlib from two threads (the pointer moved while the window is read), each on its own connection.
const bool kThreadedXlib = XInitThreads() != 0;

// The default window in the 1024 x 768 server: 3 times 320 x 240.
constexpr Layout kDefault{0, 0, 3, 3.6};

// Register `index` of `binary` once its palette is loaded, as the window shows it (8 bits).
Rgb RegisterColour(const std::string& binary, int index) {
  // The script runs out with the program still running: status 3.
  const testsupport::RunResult run = testsupport::RunHeadless(binary, "wait 2\ndump @/registers.dump\n");
  const testsupport::Picture picture = testsupport::LoadDump(testsupport::TempFile("registers.dump"));
  Rgb colour{};
  for (size_t c = 0; c < 3; ++c) colour[c] = (picture.Register(index)[c] * 255 + 31) / 63;
  EXPECT_EQ(run.status, 3) << run.err;
  return colour;
}

class ProgramWindowTest : public WindowTest {
 protected:
  // Where the window shows the crosshair of `colour`, for messages.
  std::string Where(const Rgb& colour) {
    const std::vector<Rgb> picture = Grab(kDefault);
    for (int y = 2; y < 198; ++y) {
      for (int x = 2; x < 318; ++x) {
        if (CrosshairAt(picture, x, y, colour)) return std::to_string(x) + ", " + std::to_string(y);
      }
    }
    return "nowhere";
  }
};

// diffvar rewrites its step counter every step. At the default pace of 60 steps a second every
// step reaches the window, a display frame apart: steps and presents locked together, not beating
// (which showed about 40 a second, 16 and 33 ms apart in turn).
TEST_F(ProgramWindowTest, DiffvarShowsEveryStepEvenlyAtTheDefaultPace) {
  LaunchProgram(DIFFVAR_BINARY, "diffvar", {});
  ASSERT_FALSE(HasFatalFailure());
  // The counter's six characters: picture columns 40 to 87, rows 180 to 187; watched once it
  // counts.
  const std::vector<Rgb> counter = Grab(kDefault, 40, 180, 87, 187);
  ASSERT_TRUE(WaitFor([&] { return Grab(kDefault, 40, 180, 87, 187) != counter; }, 5.0)) << "the counter stands";
  constexpr double kSeconds = 3.0;
  const std::vector<double> changes =
      testsupport::WatchChanges(display_, window_, kDefault.WindowX(40), kDefault.WindowY(180), 48 * 3,
                                static_cast<int>(8 * kDefault.perRow), kSeconds);
  const testsupport::PictureRate rate = testsupport::RateOf(changes, kSeconds);
  EXPECT_GE(rate.perSecond, 56.0);
  EXPECT_LE(rate.perSecond, 61.0);
  EXPECT_NEAR(rate.medianGap, 1.0 / 60, 0.002);
  EXPECT_LE(rate.unevenShare, 0.05) << "gaps " << rate.shortestGap << " to " << rate.longestGap << " s";
}

// A recording in the window takes what the window shows: with every step shown, each of its
// frames (50 a second) holds a new picture of noise3d, none twice as long as the others.
TEST_F(ProgramWindowTest, Noise3dRecordingInTheWindowHasEvenFrames) {
  const std::string gif = folder_ + "/noise3d.gif";
  LaunchProgram(NOISE3D_BINARY, "noise3d", {"--record", gif});
  ASSERT_FALSE(HasFatalFailure());
  // From its first pictures, as long as 100 frames take and a little more.
  const std::vector<Rgb> blank = Grab(kDefault);
  ASSERT_TRUE(WaitFor([&] { return Grab(kDefault) != blank; }, 5.0)) << "no picture";
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  program_->Signal(SIGTERM);
  ASSERT_EQ(program_->WaitExit(), 0) << program_->Err();
  const testsupport::GifMovie movie = testsupport::ReadGif(gif, false);
  ASSERT_EQ(movie.error, "");
  ASSERT_GE(movie.frames.size(), 100u);
  // The first frame lasts until the program's first pictures come.
  const auto longFrames = std::count_if(movie.frames.begin() + 1, movie.frames.end(),
                                        [](const testsupport::GifFrame& frame) { return frame.delay > 2; });
  EXPECT_LE(longFrames, static_cast<long>(movie.frames.size() / 20))
      << longFrames << " of " << movie.frames.size() << " frames longer than 20 ms";
}

// The timeslices the threads of process `pid` have run (each wake-up starts one).
long Timeslices(int pid) {
  long slices = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::istringstream fields(ReadWholeFile(task.path().string() + "/schedstat"));
    long running = 0, waiting = 0, count = 0;
    if (fields >> running >> waiting >> count) slices += count;
  }
  return slices;
}

// noise3d paused (Space) only tests for a key: it sleeps until input, woken neither by the pace
// nor by slices of waiting (it woke about 120 times a second); a key, and a stop signal, still
// come at once.
TEST_F(ProgramWindowTest, Noise3dPausedSleepsUntilInput) {
  LaunchProgram(NOISE3D_BINARY, "noise3d", {});
  ASSERT_FALSE(HasFatalFailure());
  const auto picture = [&] { return Grab(kDefault, 0, 0, 319, 199); };
  // Running: its picture moves.
  const std::vector<Rgb> start = picture();
  ASSERT_TRUE(WaitFor([&] { return picture() != start; }, 5.0)) << "the picture does not move";
  std::vector<Rgb> paused;
  const auto standsStill = [&] {
    paused = picture();
    return WaitFor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::vector<Rgb> now = picture();
      const bool still = now == paused;
      paused = std::move(now);
      return still;
    });
  };
  Type({XK_space, 0});
  ASSERT_TRUE(standsStill()) << "the picture does not stand still";
  const long before = Timeslices(program_->pid());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long woken = Timeslices(program_->pid()) - before;
#if defined(__SANITIZE_THREAD__)
  constexpr long kSanitizer = 25;  // ThreadSanitizer's own thread wakes about ten times a second
#else
  constexpr long kSanitizer = 0;
#endif
  EXPECT_LE(woken, 10 + kSanitizer) << "wake-ups in 2 s, paused";
  EXPECT_EQ(picture(), paused);
  Type({XK_space, 0});
  EXPECT_TRUE(WaitFor([&] { return picture() != paused; }, 2.0)) << "a key did not wake it";
  Type({XK_space, 0});
  ASSERT_TRUE(standsStill()) << "the picture does not stand still again";
  program_->Signal(SIGTERM);
  EXPECT_EQ(program_->WaitExit(0.5), 0) << "a stop signal did not end it at once";
}

// diffcomp reads the mouse before its first key test, with nothing new: that must not be taken
// for a loop that only waits for the mouse and put to sleep until input. It steps on its own.
TEST_F(ProgramWindowTest, DiffcompStepsOnItsOwnFromTheStart) {
  LaunchProgram(DIFFCOMP_BINARY, "diffcomp", {});
  ASSERT_FALSE(HasFatalFailure());
  // Its first picture is in the window once it has read the mouse; asleep, it would stay.
  ASSERT_TRUE(WaitFor([&] { return Drawn(); }, 5.0)) << "no picture";
  const std::vector<Rgb> first = Grab(kDefault);
  EXPECT_TRUE(WaitFor([&] { return Grab(kDefault) != first; }, 2.0)) << "the picture stands still";
}

// diffcomp draws its panels, then reads the mouse four times a step and redraws the crosshair on
// top each time: on the PC the crosshair stands over the panels for most of every step.
TEST_F(ProgramWindowTest, DiffcompCrosshairAtRestOverAPanelIsInNearlyEveryFrame) {
  const Rgb crosshair = RegisterColour(DIFFCOMP_BINARY, 15);
  LaunchProgram(DIFFCOMP_BINARY, "diffcomp", {});
  ASSERT_FALSE(HasFatalFailure());
  // Over the byte panel, far from its sources.
  MovePointer(kDefault.WindowX(59), kDefault.WindowY(41));
  MovePointer(kDefault.WindowX(60), kDefault.WindowY(40));
  ASSERT_TRUE(WaitFor([&] { return CrosshairAt(Grab(kDefault, 50, 30, 70, 50), 60, 40, crosshair); }, 5.0))
      << "no crosshair at the pointer";
  int seen = 0;
  constexpr int kFrames = 40;
  for (int i = 0; i < kFrames; ++i) {
    if (CrosshairAt(Grab(kDefault, 50, 30, 70, 50), 60, 40, crosshair)) ++seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_GE(seen, kFrames * 9 / 10) << "crosshair in " << seen << " of " << kFrames << " frames";
}

// wave320 copies its lattice over the whole picture every step, covering the crosshair; a moving
// mouse redraws it at each event, and it then stands there while the next step is computed.
TEST_F(ProgramWindowTest, Wave320CrosshairShowsWhileThePointerMovesAndIsCoveredAtRest) {
  const Rgb crosshair = RegisterColour(WAVE320_BINARY, 15);
  LaunchProgram(WAVE320_BINARY, "wave320", {}, {"SDL_MOUSE_RELATIVE_MODE_WARP=1"});
  ASSERT_FALSE(HasFatalFailure());
  const std::array<int, 2> centre{480, 360};
  ASSERT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0)) << "not captured";

  // A hand moving the mouse: an event every few milliseconds, to and fro.
  std::atomic<bool> moving{true};
  std::thread hand([&] {
    Display* own = XOpenDisplay(server_.name().c_str());
    if (own == nullptr) return;
    for (int i = 0; moving; ++i) {
      const int dx = (i / 60) % 2 == 0 ? 3 : -3;
      XWarpPointer(own, None, window_, 0, 0, 0, 0, centre[0] + dx, centre[1] + (i % 2));
      XFlush(own);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    XCloseDisplay(own);
  });
  EXPECT_TRUE(WaitFor([&] { return CrosshairAnywhere(Grab(kDefault), crosshair); }, 5.0)) << "no crosshair";
  int seenMoving = 0;
  constexpr int kFrames = 30;
  for (int i = 0; i < kFrames; ++i) {
    if (CrosshairAnywhere(Grab(kDefault), crosshair)) ++seenMoving;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  moving = false;
  hand.join();
  EXPECT_TRUE(WaitFor([&] { return !CrosshairAnywhere(Grab(kDefault), crosshair); }, 5.0)) << "the crosshair stays";
  int seenAtRest = 0;
  for (int i = 0; i < 10; ++i) {
    if (CrosshairAnywhere(Grab(kDefault), crosshair)) ++seenAtRest;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(seenMoving, kFrames * 2 / 3) << "crosshair in " << seenMoving << " of " << kFrames << " frames";
  EXPECT_EQ(seenAtRest, 0) << "a pointer at rest is covered by the next picture";
}

// The default window on a 1920 x 1080 screen: 4 times 320 x 240.
constexpr Layout kFullHd{0, 0, 4, 4.8};

class ProgramOnAFullHdScreenTest : public ProgramWindowTest {
 protected:
  std::string Screen() const override { return "1920x1080x24"; }
};

// With the right button down wave320 redraws its value panel after a key; the next step's block
// copy covers it, but only after the step has been computed: on the PC it flashes after every key,
// also after the keys that change the step (a method, a shield). It reads red on blue over the
// white of water at rest and the noise of the random update. A recording of the session shows it
// after every key too. On both ways of presenting.
TEST_F(ProgramOnAFullHdScreenTest, Wave320PanelFlashesAfterEveryKeyTypedWithTheRightButtonDown) {
#if defined(__SANITIZE_ADDRESS__)
  // A hand's timing on a 1920 x 1080 screen is what this watches; under AddressSanitizer the
  // program runs several times slower than a user meets it (the other window tests still check
  // it for memory faults there).
  GTEST_SKIP() << "timing as a hand meets it: not under the sanitizers";
#endif
  const Rgb text = RegisterColour(WAVE320_BINARY, testsupport::kWave320PanelText);
  const Rgb background = RegisterColour(WAVE320_BINARY, testsupport::kWave320PanelBackground);
  ASSERT_NE(text, background);
  const Rgb stillWater = RegisterColour(WAVE320_BINARY, 1);
  // As a hand types them: each held 100 ms.
  const Key keys[] = {{XK_a, 0}, {XK_c, 0},         {XK_m, 0}, {XK_b, 0},        {XK_B, ShiftMask},
                      {XK_p, 0}, {XK_P, ShiftMask}, {XK_r, 0}, {XK_R, ShiftMask}};
  for (const char* path : {"surface", "renderer"}) {
    SCOPED_TRACE(path);
    const std::string gif = folder_ + "/panel-" + path + ".gif";
    LaunchProgram(WAVE320_BINARY, "wave320", {"--record", gif}, {std::string("LATTICE_PRESENT=") + path});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(WindowSize(), (std::array<int, 2>{1280, 960})) << "not the default scale";
    // The damping's value: ten characters from column 138, rows 20 to 27; the share of its pixels
    // in neither of the panel's colours (0 while the panel shows).
    const auto noise = [&] {
      const std::vector<Rgb> picture = Grab(kFullHd, 138, 20, 217, 27);
      int other = 0;
      for (int y = 20; y <= 27; ++y) {
        for (int x = 138; x <= 217; ++x) {
          const Rgb pixel = picture[static_cast<size_t>(320 * y + x)];
          other += pixel != text && pixel != background ? 1 : 0;
        }
      }
      return other / (80.0 * 8.0);
    };
    // The random update's noise in the damping's field: the share of its pixels off still water.
    const auto stirred = [&] {
      const std::vector<Rgb> picture = Grab(kFullHd, 138, 20, 217, 27);
      int off = 0;
      for (int y = 20; y <= 27; ++y) {
        for (int x = 138; x <= 217; ++x) off += picture[static_cast<size_t>(320 * y + x)] != stillWater ? 1 : 0;
      }
      return off / (80.0 * 8.0);
    };
    ASSERT_TRUE(WaitFor(
        [&] {
          return PixelAt(5, 5) != Rgb{0, 0, 0} && stirred() > 0.2;
        },
        20.0))
        << "the random update's noise did not reach the panel";
    DeviceButton(3, true);
    std::string missed;
    for (const Key& key : keys) {
      // The last flash covered again within a quarter of a second.
      ASSERT_TRUE(WaitFor([&] { return noise() > 0.05; }, 0.25))
          << "the panel stands without a key (before " << XKeysymToString(key.symbol) << ")";
      // The window watched while the key is held and a while after.
      bool seen = false;
      const auto watch = [&] { seen = seen || noise() == 0.0; };
      Type(key, std::chrono::milliseconds(100), watch);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      while (!seen && std::chrono::steady_clock::now() < until) watch();
      if (!seen) missed += std::string(XKeysymToString(key.symbol)) + " ";
    }
    DeviceButton(3, false);
    EXPECT_EQ(missed, "") << "no panel after these keys";
    CloseButton();
    ASSERT_EQ(program_->WaitExit(), 0) << program_->Err();
    const testsupport::GifMovie movie = testsupport::ReadGif(gif);
    ASSERT_EQ(movie.error, "");
    EXPECT_EQ(testsupport::Wave320PanelFlashes(movie).size(), std::size(keys));
  }
}

// wave100 starts its crosshair at the picture's centre plus the driver's position, (240, 125),
// with the host pointer at (160, 100), and the crosshair stops at the edges on its own: the two
// part. Released with Ctrl+F10 the host pointer comes back on the crosshair; taken back with a
// click, the crosshair goes on from there.
TEST_F(ProgramWindowTest, Wave100HostPointerComesBackOnTheCrosshairAndARecaptureGoesOnFromThere) {
  const Rgb crosshair = RegisterColour(WAVE100_BINARY, 15);
  LaunchProgram(WAVE100_BINARY, "wave100", {}, {"SDL_MOUSE_RELATIVE_MODE_WARP=1"});
  ASSERT_FALSE(HasFatalFailure());
  const std::array<int, 2> centre{480, 360};
  const auto captured = [&] { return WaitFor([&] { return PointerInWindow() == centre; }, 5.0); };
  const auto shownAt = [&](int x, int y) {
    return WaitFor([&] { return CrosshairAt(Grab(kDefault, x - 5, y - 5, x + 5, y + 5), x, y, crosshair); }, 2.0);
  };
  // The pointer starts at the centre: off it by a third of a picture pixel, it stays over the
  // picture's (160, 100) until the capture warps it back.
  MovePointer(centre[0] + 1, centre[1]);
  ASSERT_TRUE(captured()) << "not captured";
  // The crosshair's place, moved by (dx, dy) window pixels to (toX, toY). The program adds up the
  // motion between two of its steps before the crosshair moves (and clamps only then), so each
  // motion waits for the crosshair to show where it leads; SDL loses the first motion after its
  // warp to the centre: if the crosshair still stands where it was, the motion is made once more.
  int x = 240, y = 125;
  const auto move = [&](int dx, int dy, int toX, int toY) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      MovePointer(centre[0] + dx, centre[1] + dy);
      ASSERT_TRUE(captured()) << "not captured";
      if (shownAt(toX, toY)) break;
      ASSERT_EQ(attempt, 0) << "the crosshair is not at " << toX << ", " << toY << " but at " << Where(crosshair);
      ASSERT_TRUE(shownAt(x, y)) << "the crosshair jumped to " << Where(crosshair);
    }
    x = toX;
    y = toY;
  };
  // 60 window pixels are 20 picture pixels: against the right edge, where the crosshair stops
  // while the host pointer goes on to 240. Then 21 pixels left at a time and 10 up, to the plain
  // blue right of the tank.
  for (int i = 0; i < 4 && !HasFatalFailure(); ++i) move(60, 0, std::min(x + 20, 319), y);
  while (x > 110 && !HasFatalFailure()) move(-63, 0, x - 21, y);
  while (y > 75 && !HasFatalFailure()) move(0, -36, x, y - 10);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ((std::array<int, 2>{x, y}), (std::array<int, 2>{109, 75}));

  Type({XK_F10, ControlMask});
  const std::array<int, 2> onCrosshair{kDefault.WindowX(x), kDefault.WindowY(y)};
  const auto near = [](std::array<int, 2> a, std::array<int, 2> b) {
    return std::abs(a[0] - b[0]) <= 1 && std::abs(a[1] - b[1]) <= 1;
  };
  EXPECT_TRUE(WaitFor([&] { return near(PointerInWindow(), onCrosshair); }, 5.0))
      << "host pointer at " << PointerInWindow()[0] << ", " << PointerInWindow()[1] << ", crosshair at "
      << onCrosshair[0] << ", " << onCrosshair[1];
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(shownAt(x, y)) << "the release moved the crosshair to " << Where(crosshair);

  // The click that takes the mouse back, where the pointer is; then 10 picture pixels each way.
  const std::array<int, 2> here = PointerInWindow();
  Click(true, here[0], here[1]);
  Click(false, here[0], here[1]);
  ASSERT_TRUE(captured()) << "not captured again";
  move(30, 36, x + 10, y + 10);
}

// A drag in laplace's "dessine" paints a cell wherever a mouse read finds the pointer at rest with
// the left button down; on the PC the loop reads far more often than the hand moves, so a stroke
// paints every cell it passes. At the default pace, with a hand's motion every 8 ms (XTest, a
// real device's events), the window must give the same whole line at 250 and at 1000 window
// pixels a second (3 window pixels a cell: a motion passes over 2 or 3 cells at the faster).
TEST_F(ProgramWindowTest, LaplaceStrokesPaintTheWholeLineAtAHandsSpeed) {
  const Rgb painted = RegisterColour(LAPLACE_BINARY, 255);  // the drawing tool's first colour
  LaunchProgram(LAPLACE_BINARY, "laplace", {});
  ASSERT_FALSE(HasFatalFailure());
  int originX = 0, originY = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &originX, &originY, &child);
  const auto handAt = [&](int x, int y) {
    XTestFakeMotionEvent(display_, -1, originX + x, originY + y, CurrentTime);
    XSync(display_, False);
  };
  ASSERT_TRUE(WaitFor([&] { return Drawn(); }, 5.0)) << "no title";
  // A tap ends the title's run and the bar comes; then "dessine" in the bar shows the frame.
  const std::vector<Rgb> noBar = Grab(kDefault, 0, 190, 319, 199);
  handAt(kDefault.WindowX(300), kDefault.WindowY(20));
  DeviceButton(1, true);
  DeviceButton(1, false);
  ASSERT_TRUE(WaitFor([&] { return Grab(kDefault, 0, 190, 319, 199) != noBar; }, 5.0)) << "no bar";
  handAt(kDefault.WindowX(78), kDefault.WindowY(195));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<Rgb> noFrame = Grab(kDefault, 0, 0, 319, 189);
  DeviceButton(1, true);
  DeviceButton(1, false);
  ASSERT_TRUE(WaitFor([&] { return Grab(kDefault, 0, 0, 319, 189) != noFrame; }, 5.0)) << "no frame";
  // Rows clear of the title's held letters, inside its frame (60, 60)-(260, 140).
  struct Stroke {
    int windowPixelsPerSecond;
    int row;
  };
  for (const Stroke& stroke : {Stroke{250, 80}, Stroke{1000, 120}}) {
    SCOPED_TRACE(stroke.windowPixelsPerSecond);
    constexpr int kFirst = 100, kLast = 179;
    const int y = kDefault.WindowY(stroke.row);
    const int step = stroke.windowPixelsPerSecond * 8 / 1000;
    handAt(kDefault.WindowX(kFirst), y);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DeviceButton(1, true);
    for (int x = kDefault.WindowX(kFirst); x < kDefault.WindowX(kLast); x += step) {
      handAt(x, y);
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    handAt(kDefault.WindowX(kLast), y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DeviceButton(1, false);
    // Away from the row, so that the crosshair covers none of it.
    handAt(kDefault.WindowX(kFirst), kDefault.WindowY(stroke.row + 10));
    const auto missedCells = [&] {
      const std::vector<Rgb> picture = Grab(kDefault, kFirst, stroke.row, kLast, stroke.row);
      std::string missed;
      for (int x = kFirst; x <= kLast; ++x) {
        if (picture[static_cast<size_t>(320 * stroke.row + x)] != painted) missed += " " + std::to_string(x);
      }
      return missed;
    };
    std::string missed;
    WaitFor([&] { return (missed = missedCells()).empty(); }, 2.0);
    EXPECT_EQ(missed, "") << "cells of row " << stroke.row << " not painted";
  }
}

// wave100 started with the desktop pointer already over where its window opens: the crosshair
// starts where it always does, and the first motion moves it by what the hand moved, not by the
// way from the machine's pointer to the desktop's.
TEST_F(ProgramWindowTest, Wave100FirstMotionMovesTheCrosshairByWhatTheHandMoved) {
  const Rgb crosshair = RegisterColour(WAVE100_BINARY, 15);
  struct Case {
    const char* what;
    std::vector<std::string> env;
  };
  for (const Case& c : {Case{"warping relative mode", {"SDL_MOUSE_RELATIVE_MODE_WARP=1"}}, Case{"raw motion", {}}}) {
    SCOPED_TRACE(c.what);
    // Over the window's top left quarter (the window opens centred at (32, 24)).
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 300, 200);
    XSync(display_, False);
    LaunchProgram(WAVE100_BINARY, "wave100", {}, c.env);
    ASSERT_FALSE(HasFatalFailure());
    const auto shownAt = [&](int x, int y) {
      return WaitFor([&] { return CrosshairAt(Grab(kDefault, x - 5, y - 5, x + 5, y + 5), x, y, crosshair); }, 2.0);
    };
    EXPECT_TRUE(shownAt(240, 125)) << "the crosshair starts at " << Where(crosshair);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 30 and 36 window pixels: 10 picture pixels each way, in small motions as a hand gives them.
    for (int i = 1; i <= 6; ++i) {
      XTestFakeRelativeMotionEvent(display_, 5, 6, CurrentTime);
      XSync(display_, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    // Within 2 pixels: SDL's warping form loses the first motion after its warp to the centre,
    // and the mickeys of a motion keep their fractions.
    const auto nearBy = [&] {
      const std::vector<Rgb> picture = Grab(kDefault, 240, 125, 260, 145);
      for (int y = 133; y <= 137; ++y) {
        for (int x = 248; x <= 252; ++x) {
          if (CrosshairAt(picture, x, y, crosshair)) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(WaitFor(nearBy, 2.0)) << "the crosshair is at " << Where(crosshair) << ", not near 250, 135";
  }
}

// laplace's button bar only reads the mouse and draws the crosshair where the pointer comes to
// rest; between inputs the window lets it sleep, which must not keep the crosshair from coming.
TEST_F(ProgramWindowTest, LaplaceBarDrawsTheCrosshairWhereThePointerComesToRest) {
  const Rgb crosshair = RegisterColour(LAPLACE_BINARY, 15);
  LaunchProgram(LAPLACE_BINARY, "laplace", {});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(WaitFor([&] { return Drawn(); }, 5.0)) << "no title";
  // A tap ends the title's run; the bar follows.
  Click(true, kDefault.WindowX(300), kDefault.WindowY(20));
  Click(false, kDefault.WindowX(300), kDefault.WindowY(20));
  for (const auto& [x, y] : {std::pair{100, 100}, std::pair{200, 150}, std::pair{40, 60}}) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{x, y}));
    MovePointer(kDefault.WindowX(x), kDefault.WindowY(y));
    EXPECT_TRUE(WaitFor([&] { return CrosshairAt(Grab(kDefault, x - 5, y - 5, x + 5, y + 5), x, y, crosshair); }, 2.0));
  }
  EXPECT_FALSE(CrosshairAt(Grab(kDefault, 95, 95, 105, 105), 100, 100, crosshair)) << "the old place restored";
}

// Without a mouse driver a polled program writes its message and ends after 1.5 s, the screen
// still in the graphics mode: the line stands over the picture where the BIOS writes it.
TEST_F(ProgramWindowTest, TheNoMouseMessageShowsInTheWindowAndTheTerminal) {
  if (!std::filesystem::exists("/usr/share/consolefonts/Uni2-VGA8.psf.gz")) {
    GTEST_SKIP() << "no VGA console font (Debian's console-setup-linux)";
  }
  LaunchProgram(DIFFCOMP_BINARY, "diffcomp", {"--no-mouse"});
  ASSERT_FALSE(HasFatalFailure());
  // "souris non installée": 20 cells of 8 x 8 picture pixels at the top left.
  const auto written = [&] {
    const std::vector<Rgb> picture = Grab(kDefault, 0, 0, 159, 7);
    int grey = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 160; ++x) grey += picture[static_cast<size_t>(320 * y + x)] == Rgb{170, 170, 170} ? 1 : 0;
    }
    return grey;
  };
  EXPECT_TRUE(WaitFor([&] { return written() > 100; }, 1.4));
  EXPECT_EQ(program_->WaitExit(), 0);
  EXPECT_EQ(program_->Out(), "souris non installée\n");
}

// A pointer that reports places (a tablet, a touch screen, a VM's or a remote desktop's pointer:
// XTest's absolute motion) reaches SDL's relative mode as motions as large as those places. The
// window gives up the capture then and wave100's crosshair follows the desktop pointer over the
// picture, at a hand's pace, motion after motion.
TEST_F(ProgramWindowTest, Wave100FollowsAPointerThatReportsPlaces) {
  const Rgb crosshair = RegisterColour(WAVE100_BINARY, 15);
  LaunchProgram(WAVE100_BINARY, "wave100", {});
  ASSERT_FALSE(HasFatalFailure());
  const std::string captured = "wave100 - 60 steps/s - Ctrl+F10 releases the mouse";
  ASSERT_EQ(WaitForTitle(captured), captured);
  const auto shownAt = [&](int x, int y) {
    return WaitFor([&] { return CrosshairAt(Grab(kDefault, x - 5, y - 5, x + 5, y + 5), x, y, crosshair); }, 2.0);
  };
  ASSERT_TRUE(shownAt(240, 125)) << "the crosshair starts at " << Where(crosshair);
  int originX = 0, originY = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &originX, &originY, &child);
  int handX = 480, handY = 360;
  const auto handTo = [&](int x, int y) {
    while (handX != x || handY != y) {
      handX += std::clamp(x - handX, -2, 2);
      handY += std::clamp(y - handY, -2, 2);
      XTestFakeMotionEvent(display_, -1, originX + handX, originY + handY, CurrentTime);
      XSync(display_, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
  };
  // 10 window pixels right: the crosshair where the hand is, picture (163, 100).
  handTo(490, 360);
  EXPECT_TRUE(shownAt(163, 100)) << "the crosshair is at " << Where(crosshair);
  EXPECT_EQ(WaitForTitle("wave100 - 60 steps/s - F1 help"), "wave100 - 60 steps/s - F1 help");
  for (const auto& [x, y] : {std::pair{200, 125}, std::pair{120, 80}}) {
    handTo(kDefault.WindowX(x), kDefault.WindowY(y));
    EXPECT_TRUE(shownAt(x, y)) << "the crosshair is at " << Where(crosshair) << ", not " << x << ", " << y;
  }
}

// Under a window manager the window moves under the still desktop pointer as it is framed, and
// the pointer enters it. That is no motion of the hand: counted as motion before wave100 installed
// its handler, it came out with the first real motion, which took the crosshair 6 pixels up.
TEST_F(ProgramWindowTest, Wave100FirstMotionUnderAWindowManagerMovesOnlyAsTheHandMoved) {
  const std::string openbox = FindOnPath("openbox");
  if (openbox.empty()) GTEST_SKIP() << "no openbox on PATH";
  const Rgb crosshair = RegisterColour(WAVE100_BINARY, 15);
  Child manager;
  ASSERT_TRUE(manager.Start(openbox, {}, EnvironmentOnDisplay(server_.name()), folder_));
  ASSERT_TRUE(WaitFor([&] { return XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True) != 0; }))
      << "openbox did not start";
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 512, 384);
  XSync(display_, False);
  LaunchProgram(WAVE100_BINARY, "wave100", {});
  ASSERT_FALSE(HasFatalFailure());
  const std::string captured = "wave100 - 60 steps/s - Ctrl+F10 releases the mouse";
  ASSERT_EQ(WaitForTitle(captured), captured);
  const auto find = [&] {
    const std::vector<Rgb> picture = Grab(kDefault);
    for (int y = 2; y < 198; ++y) {
      for (int x = 2; x < 318; ++x) {
        if (CrosshairAt(picture, x, y, crosshair)) return std::array<int, 2>{x, y};
      }
    }
    return std::array<int, 2>{-1, -1};
  };
  std::array<int, 2> start{-1, -1};
  ASSERT_TRUE(WaitFor([&] { return (start = find())[0] >= 0; }, 5.0)) << "no crosshair";
  // 10 window pixels right in 2-pixel motions: 3 picture pixels and a third.
  for (int i = 0; i < 5; ++i) {
    XTestFakeRelativeMotionEvent(display_, 2, 0, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  const std::array<int, 2> wanted{start[0] + 3, start[1]};
  std::array<int, 2> seen{};
  EXPECT_TRUE(WaitFor([&] { return (seen = find()) == wanted; }, 2.0))
      << "from " << start[0] << ", " << start[1] << " to " << seen[0] << ", " << seen[1];
}

}  // namespace
}  // namespace windowtest
