// The program around the tank, run in-process on the test machine: when the value panel is
// redrawn after a key. Between the panel and the next picture there is no poll point, so the
// test watches the picture at every show of the pointer (DrawPanel ends with one).
#include "loop.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "host.h"
#include "mouseevents.h"
#include "program_testing.h"
#include "vgascreen.h"
#include "wave_draw.h"
#include "wave_model.h"

namespace wave {

namespace {

constexpr int kLeft = 138, kTop = 40, kChars = 10;
std::array<uint8_t, 8 * 8 * kChars> expectedAmplitude{};
std::vector<bool> sightings;  // at each show: does the panel say amplitude 128.00?

bool AmplitudeShown() {
  for (size_t row = 0; row < 8; ++row)
    for (size_t col = 0; col < 8 * kChars; ++col)
      if (pc::Picture()[320 * (kTop + row) + kLeft + col] != expectedAmplitude[8 * kChars * row + col]) return false;
  return true;
}

void WatchingShow() {
  ShowPointer();
  sightings.push_back(AmplitudeShown());
}

void StartAfresh() {
  StartProgramForTest(StartMouseEvents);
  StartWaveTank();
}

}  // namespace

TEST(TankLoopTest, PanelAfterAKeyFollowsTheRightButtonInWave320Only) {
  StartAfresh();
  OpenScreen();
  DrawTextAt(kLeft, kTop, TankSettings::kValueColour, TankSettings::kValueBackground, "    128.00");
  for (size_t row = 0; row < 8; ++row)
    for (size_t col = 0; col < 8 * kChars; ++col)
      expectedAmplitude[8 * kChars * row + col] = pc::Picture()[320 * (kTop + row) + kLeft + col];

  for (bool rightDown : {false, true}) {
    SCOPED_TRACE(rightDown ? "right button down" : "right button up");
    StartAfresh();
    SetUpTank();
    tank.method = StepFourRandom;
    DrawLabels();
    showHandler = WatchingShow;
    sightings.clear();
    if (rightDown) host::Button(false, true);  // delivered at the first key test
    host::KeyStroke('m', 0);
    host::KeyStroke(27, 0);
    RunTank();
    ShutDownTank();
    EXPECT_EQ(tank.amplitude, 128.0);
    if constexpr (TankSettings::kPanelNeedsRightButton) {
      // Shows: first panel, first picture, [panel after 'm'], second picture, [panel after Escape].
      const std::vector<bool> expected =
          rightDown ? std::vector<bool>{false, false, true, false, true} : std::vector<bool>{false, false, false};
      EXPECT_EQ(sightings, expected);
    } else {
      ASSERT_FALSE(sightings.empty());
      EXPECT_FALSE(sightings.front());
      EXPECT_TRUE(sightings.back());
    }
  }
}

// Each value field, as the loaded palette shows it, in exactly two colours: text that can be read
// on its background (wave320's 255 on 1 were both white).
TEST(TankLoopTest, EveryValueFieldShowsItsTextInAColourOfItsOwn) {
  StartAfresh();
  SetUpTank();
  DrawPanel(0);
  const uint8_t* registers = pc::ColourRegisters();
  for (int16_t row = 20; row <= 120; row = static_cast<int16_t>(row + 20)) {
    SCOPED_TRACE("row " + std::to_string(row));
    const int chars = row == 100 ? 14 : kChars;  // the method's name
    std::set<std::array<uint8_t, 3>> colours;
    for (int y = row; y < row + 8; ++y) {
      for (int x = kLeft; x < kLeft + 8 * chars; ++x) {
        const uint8_t* rgb = registers + 3 * pc::Picture()[320 * y + x];
        colours.insert({rgb[0], rgb[1], rgb[2]});
      }
    }
    EXPECT_EQ(colours.size(), 2u);
  }
  ShutDownTank();
}

}  // namespace wave
