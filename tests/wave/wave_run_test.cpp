// wave100 and wave320 as whole programs on the headless machine, steered by scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "gif_frames.h"
#include "headless_run.h"
#include "program_testing.h"
#include "wave320_panel.h"
#include "vgascreen.h"

using testsupport::LoadDump;
using testsupport::Picture;
using testsupport::RunHeadless;
using testsupport::TempFile;

namespace {

const std::string kWave100 = WAVE100_BINARY;
const std::string kWave320 = WAVE320_BINARY;

// Runs `script` and expects the program to end by itself with status 0.
void RunOk(const std::string& binary, const std::string& script, const std::vector<std::string>& args = {}) {
  const auto result = RunHeadless(binary, script, args);
  ASSERT_EQ(result.status, 0) << result.err;
}

// The 8 x 8 text as the screen library draws it, compared with the dumped picture.
bool ShowsText(const Picture& picture, int x, int y, uint8_t fg, uint8_t bg, std::string_view text) {
  StartProgramForTest();
  OpenScreen();
  DrawTextAt(static_cast<int16_t>(x), static_cast<int16_t>(y), fg, bg, text);
  for (int row = y; row < y + 8; ++row) {
    for (int col = x; col < x + 8 * static_cast<int>(text.size()); ++col) {
      if (picture.At(col, row) != pc::Picture()[320 * row + col]) return false;
    }
  }
  return true;
}

int DifferingPixels(const Picture& a, const Picture& b, int width = 320, int height = 200) {
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) count += a.At(x, y) != b.At(x, y);
  return count;
}

}  // namespace

TEST(Wave100Run, FirstPictureShowsTheSpreadingImpulseThePaletteBarAndThePanel) {
  RunOk(kWave100, "wait 1\ndump @/first.dump\nkey Escape\n");
  const Picture p = LoadDump(TempFile("first.dump"));

  // One random-rounding step from 127 at (50, 50): its four neighbours rise to 61 or 62,
  // whatever the draws; the centre and everything else rest (colour 127).
  const std::set<int> neighbour = {127 + 61, 127 + 62};
  for (auto [x, y] : {std::pair{50, 49}, {51, 50}, {50, 51}, {49, 50}}) {
    EXPECT_TRUE(neighbour.count(p.At(x, y))) << "(" << x << ", " << y << ") " << int(p.At(x, y));
  }
  int resting = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) resting += p.At(x, y) == 127;
  EXPECT_EQ(resting, 100 * 100 - 4);

  // The palette bar: column i in colour i from row 150 to the bottom; nothing right of it.
  int barWrong = 0;
  for (int y = 150; y < 200; ++y)
    for (int x = 0; x < 320; ++x) barWrong += p.At(x, y) != (x < 256 ? x : 0);
  EXPECT_EQ(barWrong, 0);

  struct Text {
    int x, y;
    uint8_t fg;
    std::string_view text;
  };
  const Text texts[] = {
      {130, 10, 127, "Amorti        (+a -A): "},  {138, 20, 255, "        32"},
      {130, 30, 127, "aMplitude max (+m -M): "},  {138, 40, 255, "    127.00"},
      {130, 50, 127, "Pulsation     (+P -p): "},  {138, 60, 255, "      0.50"},
      {130, 70, 127, "Rayon         (+r -R): "},  {138, 80, 255, "        10"},
      {130, 90, 127, "methode       (c   C): "},  {138, 100, 255, "4 voisins +rnd"},
      {130, 110, 127, "Bouclier      (+b -B): "}, {138, 120, 255, "         0"},
      {130, 130, 127, "(espace)---->pas a pas"},  {130, 140, 127, "(echap)----->sortie"},
  };
  for (const Text& t : texts) EXPECT_TRUE(ShowsText(p, t.x, t.y, t.fg, 1, t.text)) << t.text;

  // Blue to white to red; rest (127) and 128 are white.
  struct Entry {
    int index;
    std::array<uint8_t, 3> rgb;
  };
  const Entry entries[] = {{0, {0, 0, 42}},     {2, {1, 1, 42}},     {32, {16, 16, 47}},
                           {64, {32, 32, 53}},  {127, {63, 63, 63}}, {128, {63, 63, 63}},
                           {160, {58, 47, 47}}, {192, {52, 31, 31}}, {255, {42, 0, 0}}};
  for (const Entry& e : entries) EXPECT_EQ(p.Register(e.index), e.rgb) << "register " << e.index;
}

TEST(Wave320Run, PaletteRunsFromWhiteAtRestToBlueCrestsAndRedTroughs) {
  RunOk(kWave320, "wait 1\ndump @/first.dump\nkey Escape\n");
  const Picture p = LoadDump(TempFile("first.dump"));
  // No impulse, sources at sin 0: the copied lattice is 0 everywhere, over the bar and labels.
  EXPECT_EQ(DifferingPixels(p, Picture{}), 0);
  EXPECT_EQ(p.Register(0), (std::array<uint8_t, 3>{63, 63, 63}));
  EXPECT_EQ(p.Register(127), (std::array<uint8_t, 3>{0, 0, 42}));
  EXPECT_EQ(p.Register(128), (std::array<uint8_t, 3>{42, 0, 0}));
  EXPECT_EQ(p.Register(255), (std::array<uint8_t, 3>{63, 63, 63}));
}

// wave320 holds wave100's scene mirrored about the diagonal: sources one above the other at
// column 50, the wall upright at column 70. With the exact method the scene is symmetric about
// row 50 until the waves meet the rim.
TEST(Wave320Run, SourcesAndWallStandMirrored) {
  // Two 'c' make the third step on exact (StepFour); 'b' puts the wall up.
  RunOk(kWave320, "key c\nkey c\nkey b\nwait 35\ndump @/scene.dump\nkey Escape\n");
  const Picture p = LoadDump(TempFile("scene.dump"));
  double phase = 0.0;
  int source = 0;
  for (int step = 0; step < 35; ++step) {
    source = static_cast<int>(std::sin(phase) * 127.0);
    phase += 0.5;
  }
  EXPECT_EQ(p.At(50, 40), static_cast<uint8_t>(source));
  EXPECT_EQ(p.At(50, 60), static_cast<uint8_t>(source));
  int asymmetric = 0;
  for (int k = 1; k <= 45; ++k)
    for (int x = 0; x < 320; ++x) asymmetric += p.At(x, 50 - k) != p.At(x, 50 + k);
  EXPECT_EQ(asymmetric, 0);
  int wall = 0;
  int beforeWall = 0;
  for (int y = 30; y <= 70; ++y) {
    wall += p.At(70, y) != 0;
    beforeWall += p.At(69, y) != 0;
  }
  EXPECT_EQ(wall, 0);
  EXPECT_GT(beforeWall, 20) << "the waves have reached the wall";
  EXPECT_NE(DifferingPixels(p, Picture{}, 100, 100), 0);
  EXPECT_EQ(DifferingPixels(p, Picture{}) - DifferingPixels(p, Picture{}, 100, 100), 0)
      << "the scene stays in the top-left corner";
}

// The pointer is pushed into the top-left corner (the fine position clamps there), then, at the
// next key test, moved by (25, 25) pixels with the left button down. The disc is stamped after
// the third step's picture and shows, one exact step on, in the fourth.
TEST(WaveRun, HeldLeftButtonStampsADiscUnderThePointer) {
  struct Case {
    const std::string* binary;
    int rest;       // colour of a cell at 0
    int low, high;  // colour range one cell right of the centre, one step after the stamp
  };
  // wave100: a bump of 48 there (centre 50) becomes 90; wave320: the plateau stays at 127.
  for (const Case& c : {Case{&kWave100, 127, 127 + 85, 127 + 95}, Case{&kWave320, 0, 127, 127}}) {
    SCOPED_TRACE(*c.binary);
    RunOk(*c.binary,
          "key c\nkey c\nwait 1\nmove -1000 -1000\nwait 1\nmove -975 -975\npress left\nwait 2\ndump "
          "@/stamp.dump\n"
          "release left\nkey Escape\n");
    const Picture p = LoadDump(TempFile("stamp.dump"));
    EXPECT_GE(p.At(26, 25), c.low);
    EXPECT_LE(p.At(26, 25), c.high);
    // Symmetric about the pointer (so is wave100's crosshair on it); nothing beyond one step's
    // reach of the disc.
    int asymmetric = 0;
    int beyond = 0;
    for (int dy = -12; dy <= 12; ++dy) {
      for (int dx = -12; dx <= 12; ++dx) {
        const uint8_t v = p.At(25 + dx, 25 + dy);
        asymmetric += v != p.At(25 - dx, 25 + dy) || v != p.At(25 + dx, 25 - dy);
        if (dx * dx + dy * dy > 49) beyond += v != c.rest;
      }
    }
    EXPECT_EQ(asymmetric, 0);
    EXPECT_EQ(beyond, 0);
  }
}

TEST(WaveRun, WithoutAMouseDriverTheKeysStillWork) {
  for (const std::string* binary : {&kWave100, &kWave320}) {
    SCOPED_TRACE(*binary);
    RunOk(*binary, "wait 1\nmove 40 30\npress left\nwait 3\ndump @/quiet.dump\nkey Escape\n", {"--no-mouse"});
    const Picture p = LoadDump(TempFile("quiet.dump"));
    const int rest = binary == &kWave100 ? 127 : 0;
    int stamped = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) stamped += p.At(x, y) != rest;
    EXPECT_EQ(stamped, 0) << "no stamp and no crosshair without a driver";
  }
}

// Space holds the run; a second Space is read after exactly one more step and holds it again;
// Escape during a pause ends the program after one more step. The pictures match those of an
// uninterrupted run step for step (the pauses draw nothing at random).
TEST(WaveRun, SpaceStepsOnceAndEscapeInAPauseEndsAfterOneMoreStep) {
  for (const std::string* binary : {&kWave100, &kWave320}) {
    SCOPED_TRACE(*binary);
    RunOk(*binary, "wait 1\ndump @/r1\nwait 1\ndump @/r2\nwait 1\ndump @/r3\nwait 1\ndump @/r4\nkey Escape\n");
    RunOk(*binary,
          "wait 1\nkey Space\n"  // read at the first key test: the pause polls from the second on
          "wait 3\ndump @/a\nkey Space\n"
          "wait 3\ndump @/b\nkey Escape\n"
          "wait 1\ndump @/c\n");
    const Picture r1 = LoadDump(TempFile("r1"));
    const Picture r2 = LoadDump(TempFile("r2"));
    const Picture r3 = LoadDump(TempFile("r3"));
    EXPECT_EQ(DifferingPixels(LoadDump(TempFile("a")), r1), 0);
    EXPECT_EQ(DifferingPixels(LoadDump(TempFile("b")), r2), 0);
    EXPECT_EQ(DifferingPixels(LoadDump(TempFile("c")), r3), 0);
    EXPECT_NE(DifferingPixels(r2, r3), 0);
  }
}

// During a pause the crosshair follows the hand over a picture that does not change.
TEST(Wave100Run, PointerMovesDuringAPauseOverAStillPicture) {
  RunOk(kWave100,
        "wait 2\ndump @/before\nkey Space\nwait 2\nmove -1000 -1000\nwait 1\nmove -990 -990\nwait 2\ndump "
        "@/paused\n"
        "key Escape\n");
  const Picture before = LoadDump(TempFile("before"));
  const Picture paused = LoadDump(TempFile("paused"));
  // The crosshair at (10, 10): centre and near arms in colour 15, arm ends in 255.
  EXPECT_EQ(paused.At(10, 10), 15);
  EXPECT_EQ(paused.At(12, 10), 15);
  EXPECT_EQ(paused.At(10, 7), 255);
  int changed = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool crosshair = (x == 10 && std::abs(y - 10) >= 2 && std::abs(y - 10) <= 3) ||
                             (y == 10 && std::abs(x - 10) >= 2 && std::abs(x - 10) <= 3) || (x == 10 && y == 10);
      if (!crosshair) changed += before.At(x, y) != paused.At(x, y);
    }
  }
  EXPECT_EQ(changed, 0);
}

// With the right button held wave320 draws its panel after each key, and its next picture covers
// it within the step: a recording shows it in a frame of its own after every key, parameter keys
// that change the step among them. Without the button nothing flashes.
TEST(Wave320Run, ARecordingShowsThePanelAfterEveryKeyWhileTheRightButtonIsHeld) {
  const std::string keys = "acmbBpPrR";
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "right button held" : "right button up");
    std::string script = held ? "wait 1\npress right\nwait 5\n" : "wait 6\n";
    for (const char key : keys) script += std::string("key ") + key + "\nwait 10\n";
    script += "key Escape\n";
    const std::string gif = TempFile("panel.gif");
    // 25 frames a second at 60 steps: some steps hold no grid moment.
    RunOk(kWave320, script, {"--record", gif, "--record-fps", "25"});
    const testsupport::GifMovie movie = testsupport::ReadGif(gif);
    ASSERT_EQ(movie.error, "");
    // Each flash shows the values the key has just changed.
    const std::vector<std::vector<uint8_t>> flashes = testsupport::Wave320PanelFlashes(movie);
    ASSERT_EQ(flashes.size(), held ? keys.size() : 0u) << movie.frames.size() << " frames";
    for (size_t k = 1; k < flashes.size(); ++k) EXPECT_NE(flashes[k], flashes[k - 1]) << "after " << keys[k];
  }
}
