// laplace end to end on the headless machine: scripted mouse and keys, assertions on the dumped
// picture and colour registers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "lattice.h"
#include "pc.h"
#include "runtime.h"
#include "vgascreen.h"

namespace laplace {
namespace {

using testsupport::LoadDump;
using testsupport::Picture;
using testsupport::RunResult;

const std::string kBinary = LAPLACE_BINARY;
constexpr int kSeed = 7;

std::string Line(const std::string& command, int a) { return command + " " + std::to_string(a) + "\n"; }
std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
std::string Dump(const std::string& name) { return "dump @/" + name + ".dump\n"; }

// The title run stopped by a key after `steps` steps (dumped as "title" when asked), then enough
// polls for the bar to be waiting.
std::string StopTitle(int steps, bool dump = false) {
  return Line("wait", steps) + (dump ? Dump("title") : "") + "key Space\nidle 10\n";
}

// Pointer to (x, y), at rest, left press and release there. The commands that follow run inside
// the chosen action's first poll (a pointer move in the releasing poll would move the release).
std::string Click(int x, int y) { return Move(x, y) + "idle 3\npress left\nidle 3\nrelease left\nidle 1\n"; }

// Moves the pointer where it covers nothing the tests look at, and lets it come to rest there.
constexpr int kParkX = 300;
constexpr int kParkY = 20;
const std::string kPark = Move(kParkX, kParkY) + "idle 4\n";
bool NearPark(int x, int y) { return std::abs(x - kParkX) <= 3 && std::abs(y - kParkY) <= 3; }

// In the drawing tool: one cell painted at (x, y), then the pointer parked.
std::string Paint(int x, int y) { return Move(x, y) + "idle 4\npress left\nidle 4\nrelease left\nidle 2\n" + kPark; }
const std::string kLeaveDrawing = "press right\nidle 3\nrelease right\nidle 3\n";

// Drags a frame from (x1, y1) to (x2, y2) in the frame tool, then parks the pointer.
std::string Drag(int x1, int y1, int x2, int y2) {
  return Move(x1, y1) + "idle 3\npress left\nidle 3\n" + Move(x2, y2) + "idle 3\nrelease left\nidle 1\n" + kPark;
}

// Colour of the picker's swatch under (x, y): column x div 10, row (y - 135) div 8.
uint8_t SwatchColourAt(int x, int y) { return static_cast<uint8_t>((32 * ((y - 135) / 8) + x / 10 + 1) % 256); }

constexpr int kBarY = 195;
const std::string kCadre = Click(20, kBarY);
const std::string kDessine = Click(70, kBarY);
const std::string kLance = Click(130, kBarY);
const std::string kFin = Click(160, kBarY);

// A script that waits for key tests the program never makes would spin for ever: each run is
// given a minute, then killed (status 124 or 137).
RunResult RunLaplace(const std::string& script,
                     const std::vector<std::string>& options = {"--seed", std::to_string(kSeed)}) {
  static int runs = 0;
  const std::string path = testsupport::TempFile("laplace-script" + std::to_string(++runs) + ".txt");
  std::string text = script;
  for (size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at)) {
    text.replace(at, 2, testsupport::TempDir() + "/");
  }
  std::ofstream(path) << text;
  std::vector<std::string> args{"--kill-after=5", "60", kBinary, "--headless", "--script", path};
  args.insert(args.end(), options.begin(), options.end());
  return testsupport::RunCommand("/usr/bin/timeout", args);
}

Picture Load(const std::string& name) { return LoadDump(testsupport::TempFile(name + ".dump")); }

// The text as DrawTextAt puts it: glyph pixels `fg`, the rest of each cell `bg`.
void ExpectText(const Picture& picture, int x, int y, const std::string& text, uint8_t fg, uint8_t bg) {
  for (size_t k = 0; k < text.size(); ++k) {
    for (int r = 0; r < 8; ++r) {
      for (int j = 0; j < 8; ++j) {
        const bool set = (Font8x8[8 * static_cast<uint8_t>(text[k]) + r] >> j) & 1;
        const int px = x + 8 * static_cast<int>(k) + j;
        ASSERT_EQ(picture.At(px, y + r), set ? fg : bg) << "'" << text << "' at " << px << "," << y + r;
      }
    }
  }
}

// The lattice as the program holds it after the title's first `steps` steps: "LAPLACIEN" at
// (108, 96) made held 255s, relaxed in the title frame from the seed's first draws.
struct Model {
  alignas(64) uint8_t a[kLatticeBytes] = {};
  alignas(64) uint8_t b[kLatticeBytes] = {};

  explicit Model(int steps) {
    std::memset(pc::pictureMemory, 0, kLatticeBytes);
    clipWindow = {0, 0, 319, 199};
    DrawTextAt(108, 96, 15, 0, "LAPLACIEN");
    StartLattice();
    for (int i = 0; i < kLatticeBytes; ++i) a[i] = pc::pictureMemory[i] == 15 ? 255 : 0;
    current = a;
    next = b;
    rt::SetRandomSeed(kSeed);
    Steps(steps);
  }
  void Steps(int n) {
    for (int s = 0; s < n; ++s) RelaxStep();
  }
  uint8_t At(int x, int y) const { return current[CellIndex(x, y)]; }
};

bool InFrame(int x, int y, const Frame& f) { return x >= f.left && x <= f.right && y >= f.top && y <= f.bottom; }

TEST(LaplaceProgram, TitleRelaxesTheHeldLettersInsideItsFrame) {
  const RunResult run = RunLaplace(StopTitle(5, true) + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = Load("title");
  const Model model(5);
  int held = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (InFrame(x, y, kTitleFrame)) {
        ASSERT_EQ(picture.At(x, y), model.At(x, y)) << x << "," << y;
        held += picture.At(x, y) == 255;
      } else if (y < 190 || x < 230) {
        ASSERT_EQ(picture.At(x, y), 0) << "outside the frame " << x << "," << y;
      }
    }
  }
  int letterPixels = 0;
  for (char c : std::string("LAPLACIEN")) {
    for (int r = 0; r < 8; ++r) letterPixels += __builtin_popcount(Font8x8[8 * c + r]);
  }
  EXPECT_EQ(held, letterPixels) << "every letter pixel a held 127, nothing else held";
  ExpectText(picture, 230, 190, "etape4", 15, 2);

  // The hue palette with register 0 black.
  PaletteTable expected{};
  HueRamp(0, 63, 255, 255, expected);
  HueRamp(64, 127, 255, 192, expected);
  HueRamp(128, 191, 255, 128, expected);
  HueRamp(191, 255, 255, 128, expected);
  expected[0] = expected[1] = expected[2] = 0;
  EXPECT_EQ(std::memcmp(picture.registers.data(), expected, 768), 0);
}

TEST(LaplaceProgram, FirstStepShowsLabelZero) {
  const RunResult run = RunLaplace("wait 1\n" + Dump("first") + "key Space\nidle 10\n" + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectText(Load("first"), 230, 190, "etape0", 15, 2);
}

TEST(LaplaceProgram, BarAfterTheTitleShowsPlainWorkAreaAndLabels) {
  const RunResult run = RunLaplace(StopTitle(3) + Move(300, 10) + "idle 2\n" + Dump("bar") + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = Load("bar");
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (y >= 10 - 3 && y <= 10 + 3 && x >= 297) continue;  // the crosshair
      ASSERT_EQ(picture.At(x, y), 6) << x << "," << y;
    }
  }
  ExpectText(picture, 5, 190, "cadre", 15, 2);
  ExpectText(picture, 50, 190, "dessine", 15, 2);
  ExpectText(picture, 111, 190, "lance", 15, 2);
  ExpectText(picture, 156, 190, "fin", 15, 2);
  EXPECT_EQ(picture.At(300, 10), 15) << "crosshair centre";
  EXPECT_EQ(picture.At(303, 10), 255) << "crosshair arm end";
}

// Where the left button is released decides; the press may be anywhere.
TEST(LaplaceProgram, FinEndsOnlyWhenReleasedInsideItsBox) {
  struct Case {
    int pressX, releaseX;
    bool ends;
  };
  const Case cases[] = {{160, 160, true},  {156, 168, true},  {20, 168, true},
                        {160, 169, false}, {160, 179, false}, {160, 155, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "press " << c.pressX << " release " << c.releaseX);
    const std::string click = Move(c.pressX, kBarY) + "idle 3\npress left\nidle 2\n" + Move(c.releaseX, kBarY) +
                              "idle 2\nrelease left\nidle 5\n";
    // Still running after the click: the dump is written and the last click ends the run.
    const RunResult run = RunLaplace(StopTitle(2) + click + Dump("after") + Click(160, 199));
    EXPECT_EQ(run.status, 0) << run.err;
    const bool dumped = std::ifstream(testsupport::TempFile("after.dump")).good();
    EXPECT_EQ(dumped, !c.ends);
    std::remove(testsupport::TempFile("after.dump").c_str());
  }
}

TEST(LaplaceProgram, FrameToolDragsRubberBandThenBlacksOutAndClipsTheFrame) {
  const std::string drag = Move(50, 40) + "idle 3\npress left\nidle 3\n" + Move(120, 90) + "idle 3\n" + Dump("band") +
                           "release left\nidle 1\n" + kPark + Dump("frame");
  const RunResult run =
      RunLaplace(StopTitle(3) + kCadre + drag + kLance + "wait 3\n" + Dump("run") + "key Space\nidle 5\n" + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  const Frame f{50, 40, 120, 90};
  const Picture band = Load("band");
  const Picture framed = Load("frame");
  const Picture ran = Load("run");
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool edge = InFrame(x, y, f) && (x == f.left || x == f.right || y == f.top || y == f.bottom);
      ASSERT_EQ(band.At(x, y), edge ? 15 : 6) << "band " << x << "," << y;
      // The lattices were cleared: nothing but zeros relaxes inside the frame.
      if (!NearPark(x, y)) {
        ASSERT_EQ(framed.At(x, y), InFrame(x, y, f) ? 0 : 6) << "frame " << x << "," << y;
      }
      ASSERT_EQ(ran.At(x, y), InFrame(x, y, f) ? 0 : 6) << "run " << x << "," << y;
    }
  }
  ExpectText(ran, 230, 190, "etape2", 15, 2);
}

TEST(LaplaceProgram, PressAndReleaseWithoutMotionGiveOneCellFrame) {
  const std::string dot = Move(100, 100) + "idle 3\npress left\nidle 3\nrelease left\nidle 1\n" + kPark + Dump("dot");
  const RunResult run = RunLaplace(StopTitle(3) + kCadre + dot + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = Load("dot");
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (!NearPark(x, y)) {
        ASSERT_EQ(picture.At(x, y), x == 100 && y == 100 ? 0 : 6) << x << "," << y;
      }
    }
  }
}

// A second frame anchored right of the first one's right edge, the pointer resting only to the
// left of the anchor: right keeps 50 and the frame comes out inverted.
TEST(LaplaceProgram, FrameWithRightLeftOfAnchorBlacksBothCornersButNeverShows) {
  const std::string second =
      Move(100, 100) + "idle 3\npress left\nidle 1\n" + Move(80, 120) + "idle 3\nrelease left\nidle 1\n" + kPark;
  // The frame has no cell to show, but the clip window spans the box, so a painted pixel shows.
  const std::string paint = kDessine + "idle 4\n" + Dump("entered") + Paint(70, 110) + Dump("painted") + kLeaveDrawing;
  const RunResult run =
      RunLaplace(StopTitle(3) + kCadre + Drag(10, 10, 50, 50) + kCadre + second + Dump("inverted") + paint + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture inverted = Load("inverted");
  const Picture entered = Load("entered");
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (NearPark(x, y)) continue;
      const bool box = x >= 50 && x <= 100 && y >= 100 && y <= 120;
      ASSERT_EQ(inverted.At(x, y), box ? 0 : 6) << x << "," << y;
      ASSERT_EQ(entered.At(x, y), inverted.At(x, y)) << "entering the drawing tool showed something " << x << "," << y;
    }
  }
  EXPECT_EQ(Load("painted").At(70, 110), 255);
}

TEST(LaplaceProgram, PaintsHeldCellsThatTheRunSpreads) {
  const std::string paint = kDessine + Move(15, 100) + "idle 4\n" + Dump("readout") + Paint(80, 60) + Dump("painted") +
                            kLeaveDrawing + Dump("left");
  const RunResult run = RunLaplace(StopTitle(3) + kCadre + Drag(50, 40, 120, 90) + paint + kLance + "wait 6\n" +
                                   Dump("run") + "key Space\nidle 5\n" + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectText(Load("readout"), 210, 190, "x: 15y:100", 15, 3);
  EXPECT_EQ(Load("painted").At(80, 60), 255);
  const Picture left = Load("left");
  for (int y = 190; y < 200; ++y) {
    for (int x = 210; x < 320; ++x) ASSERT_EQ(left.At(x, y), 0) << "readout erased " << x << "," << y;
  }
  const Picture ran = Load("run");
  EXPECT_EQ(ran.At(80, 60), 255) << "held";
  for (auto [x, y] : {std::pair{79, 60}, {81, 60}, {80, 59}, {80, 61}}) {
    EXPECT_GE(ran.At(x, y), 31) << x << "," << y;
    EXPECT_LT(ran.At(x, y), 128) << x << "," << y;
  }
  EXPECT_EQ(ran.At(50, 60), 0) << "edge line";
  EXPECT_EQ(ran.At(49, 60), 6) << "outside the frame";
}

// Each case: paint a held 255, pick a colour at a point, paint the same cell again. Every entry
// into the tool starts again from 255.
TEST(LaplaceProgram, PickerTakesTheColourUnderThePress) {
  struct Case {
    int x, y;
    uint8_t colour;
  };
  const Case cases[] = {
      {5, 136, 1},      // first swatch
      {125, 170, 141},  // column 12, row 4
      {315, 195, 0},    // last swatch: 256 wraps to 0
      {160, 50, 0},     // above the swatches
      {160, 199, 0},    // below them
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    const std::string name = "picked" + std::to_string(++n);
    const std::string pick = "key c\nidle 6\n" + Move(c.x, c.y) + "idle 3\npress left\nidle 1\nrelease left\n";
    const RunResult run =
        RunLaplace(StopTitle(3) + kDessine + Paint(80, 60) + pick + Paint(80, 60) + Dump(name) + kLeaveDrawing +
                   kDessine + Paint(90, 70) + Dump(name + "again") + kLeaveDrawing + kFin);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Load(name).At(80, 60), c.colour);
    EXPECT_EQ(Load(name + "again").At(90, 70), 255);
  }
}

TEST(LaplaceProgram, PickerShowsSwatchesAndRestoresTheScreenExactly) {
  const std::string pick = "key c\nidle 1\n" + Dump("before") + "idle 6\n" + Dump("swatches") + Move(125, 170) +
                           "idle 3\npress left\nidle 1\nrelease left\n" + Dump("restored");
  const RunResult run = RunLaplace(StopTitle(4) + kDessine + Paint(80, 60) + pick + "idle 3\n" + kLeaveDrawing + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture before = Load("before");
  const Picture swatches = Load("swatches");
  const Picture restored = Load("restored");
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (NearPark(x, y)) continue;  // the crosshair, drawn at rest
      ASSERT_EQ(swatches.At(x, y), y >= 135 && y <= 198 ? SwatchColourAt(x, y) : 0) << x << "," << y;
    }
  }
  // Everything comes back but the crosshair, which the picker took off before copying the screen.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (!NearPark(x, y)) {
        ASSERT_EQ(restored.At(x, y), before.At(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(before.At(kParkX, kParkY), 15) << "crosshair centre before";
  EXPECT_EQ(restored.At(kParkX, kParkY), 6) << "the work area under it after";
  EXPECT_EQ(restored.At(80, 60), 255) << "the painted cell";
  EXPECT_EQ(restored.registers, before.registers);
}

// A key typed while the bar waits stays queued for whatever is chosen next.
TEST(LaplaceProgram, KeyQueuedWhileTheBarWaits) {
  const std::string pickAndLeave = Move(160, 50) + "idle 3\npress left\nidle 1\nrelease left\nidle 3\n" + kLeaveDrawing;
  // lance: the run stops after its first step and takes the key, so the drawing tool entered
  // next finds none and shows the lattice, not the picker.
  {
    const RunResult run = RunLaplace(StopTitle(5) + "key c\nidle 5\n" + kLance + "idle 6\n" + Dump("run1") + kDessine +
                                     "idle 6\n" + Dump("draw1") + kLeaveDrawing + kFin);
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectText(Load("run1"), 230, 190, "etape0", 15, 2);
    EXPECT_EQ(Load("draw1").At(160, 150), 6) << "the work area, not a swatch";
  }
  // dessine: C opens the picker in the tool's first pass.
  {
    const RunResult run =
        RunLaplace(StopTitle(5) + "key C\nidle 5\n" + kDessine + "idle 6\n" + Dump("draw2") + pickAndLeave + kFin);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Load("draw2").At(5, 136), 1) << "first swatch";
  }
  // cadre leaves the key queued: the drawing tool after it opens the picker at once.
  {
    const RunResult run = RunLaplace(StopTitle(5) + "key c\nidle 5\n" + kCadre + Drag(100, 100, 100, 100) + kDessine +
                                     "idle 6\n" + Dump("draw3") + pickAndLeave + kFin);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Load("draw3").At(5, 136), 1) << "first swatch";
  }
}

TEST(LaplaceProgram, LeftButtonStopsRunWhichWaitsForTheRelease) {
  const RunResult run = RunLaplace(StopTitle(2) + kLance + "wait 3\npress left\nidle 10\n" + Dump("held") +
                                   "idle 10\nrelease left\nidle 10\n" + Dump("released") + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectText(Load("held"), 230, 190, "etape3", 15, 2);
  ExpectText(Load("released"), 230, 190, "etape3", 15, 2);
}

// Without the frame tool a run goes on with the title's lattice in the title's frame, and with
// the whole screen open.
TEST(LaplaceProgram, LanceContinuesTheTitleLattice) {
  const RunResult run = RunLaplace(StopTitle(3) + kLance + "wait 4\n" + Dump("run") + "key Space\nidle 5\n" + kFin);
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = Load("run");
  const Model model(7);
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(picture.At(x, y), InFrame(x, y, kTitleFrame) ? model.At(x, y) : 6) << x << "," << y;
    }
  }
  ExpectText(picture, 230, 190, "etape3", 15, 2);
}

TEST(LaplaceProgram, WithoutMouseDriverSaysSoAndEndsWithZero) {
  const RunResult run = RunLaplace("", {"--no-mouse"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "souris non installée\n");
}

}  // namespace
}  // namespace laplace
