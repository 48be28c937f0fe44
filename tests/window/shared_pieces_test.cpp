// What the window shares with the web page's backend: the step pacer, the idle decision, the
// registers' colours, and the click hold the window puts between host buttons and the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "click_hold.h"
#include "idle.h"
#include "register_colours.h"
#include "step_pacer.h"

namespace host {
namespace {

// ---- Step pacer ----------------------------------------------------------------------------------

// A clock of 1000 ticks a second; each key test at a given moment, with what it waited for.
struct PaceStep {
  uint64_t now;
  bool waits;
  uint64_t until;  // when it waits
  uint64_t slot;   // when the step was due on the pace's clock
};

TEST(StepPacer, EarlyStepsWaitForTheirDeadlineAndLateOnesAreNotMadeUpFor) {
  StepPacer pacer;
  pacer.Start(10, 1000, 0);  // a step every 100 ticks
  const PaceStep steps[] = {
      {0, false, 0, 0},       // due at once: next at 100
      {30, true, 100, 100},   // early: waits, next at 200
      {200, false, 0, 200},   // on time: next at 300
      {350, false, 0, 300},   // 50 late, within a tenth of a second: next at 400, caught up
      {400, false, 0, 400},   // next at 500
      {700, false, 0, 700},   // 200 late: the pace starts again from here, next at 800
      {720, true, 800, 800},  // so this one waits
  };
  for (const PaceStep& s : steps) {
    SCOPED_TRACE(s.now);
    uint64_t waitedUntil = 0;
    const bool waited = pacer.Pace(s.now, [&](uint64_t until) { waitedUntil = until; });
    EXPECT_EQ(waited, s.waits);
    EXPECT_EQ(waitedUntil, s.until);
    EXPECT_EQ(pacer.Slot(), s.slot);
  }
}

TEST(StepPacer, ANewSpeedStartsTheDeadlineAfreshEvenDuringTheWait) {
  StepPacer pacer;
  pacer.Start(15, 1200, 0);
  pacer.Pace(0, [](uint64_t) {});
  // The wait takes input: Ctrl+F12 up the ladder to 30 a second at 50.
  EXPECT_TRUE(pacer.Pace(10, [&](uint64_t) { EXPECT_TRUE(pacer.Faster(50)); }));
  uint64_t until = 0;
  EXPECT_TRUE(pacer.Pace(60, [&](uint64_t deadline) { until = deadline; }));
  EXPECT_EQ(until, 90u) << "50, where the speed changed, and a step of 40";
  // Faster past the highest limit during a wait: no limit, and no step length to divide for.
  pacer.Start(kHighestSpeed, 1000000000, 0);
  pacer.Pace(0, [](uint64_t) {});
  EXPECT_TRUE(pacer.Pace(5, [&](uint64_t) { EXPECT_TRUE(pacer.Faster(6)); }));
  EXPECT_FALSE(pacer.Limited());
}

TEST(StepPacer, AStepLetThroughUnpacedStartsThePaceAgainFromIt) {
  StepPacer pacer;
  pacer.Start(10, 1000, 0);
  pacer.Pace(0, [](uint64_t) {});
  pacer.Unpaced(40);  // due at 100, let through at 40
  EXPECT_EQ(pacer.Slot(), 40u);
  uint64_t until = 0;
  EXPECT_TRUE(pacer.Pace(60, [&](uint64_t deadline) { until = deadline; }));
  EXPECT_EQ(until, 140u) << "a step after the one let through";
  EXPECT_EQ(pacer.Slot(), 140u);
}

TEST(StepPacer, TheSpeedHotkeysGoThroughTheLadder) {
  struct Case {
    int speed;
    bool faster;
    bool changes;
    int then;
  };
  const Case cases[] = {
      {60, false, true, 30}, {60, true, true, 120},       {1, false, true, 1},     {3, false, true, 2},
      {8, false, true, 4},   {65536, true, true, 100000}, {100000, true, true, 0}, {0, false, true, kHighestSpeed},
      {0, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.speed << (c.faster ? " faster" : " slower"));
    StepPacer pacer;
    pacer.Start(c.speed, 1000, 0);
    EXPECT_EQ(c.faster ? pacer.Faster(5) : pacer.Slower(5), c.changes);
    EXPECT_EQ(pacer.Speed(), c.then);
  }
}

// ---- Idle ------------------------------------------------------------------------------------------

TEST(IdleWatch, QuietLongEnoughWithNoInputAndNothingDrawnSleeps) {
  IdleWatch idle;
  idle.Start(1000, 50);
  int asked = 0;
  bool changed = false;
  const auto screenChanged = [&] {
    ++asked;
    return changed;
  };
  EXPECT_FALSE(idle.MaySleep(1050, false, screenChanged)) << "not quiet for longer than 50 yet";
  EXPECT_EQ(asked, 0) << "the screen is compared only when it may matter";
  EXPECT_FALSE(idle.MaySleep(1100, true, screenChanged)) << "input came";
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(idle.MaySleep(1051, false, screenChanged));
  EXPECT_EQ(asked, 1);
  // Drawing, only not presented yet: activity, and quiet again only 50 later.
  changed = true;
  EXPECT_FALSE(idle.MaySleep(1200, false, screenChanged));
  changed = false;
  EXPECT_FALSE(idle.MaySleep(1250, false, screenChanged));
  EXPECT_TRUE(idle.MaySleep(1251, false, screenChanged));
  idle.Activity(1300);
  EXPECT_FALSE(idle.MaySleep(1320, false, screenChanged));
  // Held back for 100 it did not ask for: quiet for 50 of its own time only at 1451.
  idle.Postpone(100);
  EXPECT_FALSE(idle.MaySleep(1450, false, screenChanged));
  EXPECT_TRUE(idle.MaySleep(1451, false, screenChanged));
}

// ---- Registers' colours ------------------------------------------------------------------------

TEST(RegisterColours, EverySixBitValueInEachComponentAndEachPacking) {
  uint8_t registers[768];
  for (int i = 0; i < 256; ++i) {
    registers[3 * i] = static_cast<uint8_t>(i % 64);
    registers[3 * i + 1] = static_cast<uint8_t>((i + 21) % 64);
    registers[3 * i + 2] = static_cast<uint8_t>((i * 5) % 64);
  }
  const auto eight = [](int v) { return static_cast<uint32_t>((v * 255 + 31) / 63); };  // round(v * 255 / 63)
  uint32_t argb[256], rgba[256];
  ColoursOfRegisters(registers, argb, PackArgb);
  ColoursOfRegisters(registers, rgba, PackRgbaBytes);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const uint32_t r = eight(registers[3 * i]), g = eight(registers[3 * i + 1]), b = eight(registers[3 * i + 2]);
    EXPECT_EQ(argb[i], 0xFF000000u | r << 16 | g << 8 | b);
    uint8_t bytes[4];
    std::memcpy(bytes, &rgba[i], 4);
    EXPECT_EQ((std::vector<uint32_t>{bytes[0], bytes[1], bytes[2], bytes[3]}), (std::vector<uint32_t>{r, g, b, 255}));
  }
  // The packing is the caller's.
  uint32_t own[256];
  ColoursOfRegisters(registers, own, [](uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t{r} | uint32_t{b} << 8 | uint32_t{g} << 16;
  });
  EXPECT_EQ(own[1], eight(1) | eight(5) << 8 | eight(22) << 16);
}

TEST(RegisterColours, ThePictureGoesThroughThemIntoRowsOfAnyPitch) {
  const uint8_t picture[2 * 3] = {0, 1, 2, 3, 4, 5};
  uint32_t colours[256];
  for (uint32_t i = 0; i < 256; ++i) colours[i] = 100 + i;
  uint32_t to[2 * 5];
  std::fill(std::begin(to), std::end(to), 0u);
  PictureThroughColours(picture, 3, 2, colours, reinterpret_cast<uint8_t*>(to), 5 * sizeof(uint32_t));
  EXPECT_EQ(std::vector<uint32_t>(std::begin(to), std::end(to)),
            (std::vector<uint32_t>{100, 101, 102, 0, 0, 103, 104, 105, 0, 0}));
}

// ---- Click hold ----------------------------------------------------------------------------------

constexpr int kLeft = 0, kRight = 1;
constexpr unsigned kLeftBit = 1, kRightBit = 2;

TEST(ClickHold, ATapBetweenTwoPollPointsIsSeenBeforeItsRelease) {
  ClickHold hold;
  EXPECT_TRUE(hold.Host(kLeft, true)) << "a press goes through at once";
  EXPECT_FALSE(hold.Host(kLeft, false)) << "its release waits";
  EXPECT_TRUE(hold.Down(kLeft));
  EXPECT_EQ(hold.PollBegins(), 0u) << "not seen yet";
  hold.Seen();  // the program read the mouse: down
  EXPECT_EQ(hold.PollBegins(), kLeftBit) << "the next poll point lets it go";
  EXPECT_FALSE(hold.Down(kLeft));
  EXPECT_EQ(hold.PollBegins(), 0u) << "once";
}

TEST(ClickHold, AProgramThatDoesNotLookKeepsThePressUntilItDoes) {
  ClickHold hold;
  hold.Host(kRight, true);
  hold.Host(kRight, false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(hold.PollBegins(), 0u) << "poll " << i;
  hold.Seen();
  EXPECT_EQ(hold.PollBegins(), kRightBit);
}

TEST(ClickHold, AReleaseRightAfterThePressWasSeenWaitsOnePollPoint) {
  ClickHold hold;
  hold.PollBegins();
  hold.Host(kLeft, true);
  hold.Seen();
  EXPECT_FALSE(hold.Host(kLeft, false)) << "seen at this very poll point";
  EXPECT_EQ(hold.PollBegins(), kLeftBit);
  // A press seen at an earlier poll point is released at once.
  hold.Host(kLeft, true);
  hold.Seen();
  hold.PollBegins();
  EXPECT_TRUE(hold.Host(kLeft, false));
  EXPECT_FALSE(hold.Down(kLeft));
}

TEST(ClickHold, APressAgainCancelsTheHeldReleaseAndTheButtonsAreApart) {
  ClickHold hold;
  hold.Host(kLeft, true);
  hold.Host(kLeft, false);
  EXPECT_FALSE(hold.Host(kLeft, true)) << "down already";
  EXPECT_TRUE(hold.Host(kRight, true));
  hold.Seen();
  EXPECT_EQ(hold.PollBegins(), 0u) << "the left is held down again, the right never released";
  EXPECT_TRUE(hold.Down(kLeft));
  EXPECT_TRUE(hold.Down(kRight));
  EXPECT_TRUE(hold.Host(kRight, false));
}

TEST(ClickHold, LosingTheButtonsReleasesThoseDownAndHoldsNothing) {
  ClickHold hold;
  hold.Host(kLeft, true);
  hold.Host(kLeft, false);
  hold.Host(kRight, true);
  EXPECT_EQ(hold.ReleaseAll(), kLeftBit | kRightBit);
  EXPECT_FALSE(hold.Down(kLeft));
  EXPECT_FALSE(hold.Down(kRight));
  hold.Seen();
  EXPECT_EQ(hold.PollBegins(), 0u) << "the held release went with them";
  EXPECT_EQ(hold.ReleaseAll(), 0u);
}

}  // namespace
}  // namespace host
