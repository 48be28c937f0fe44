// The mouse driver: reset, cursor, position, motion counters, and event delivery at poll points.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host.h"
#include "pc.h"
#include "runtime.h"
#include "testing.h"

namespace {

struct Call {
  uint16_t events, buttons, column, row;
  bool operator==(const Call&) const = default;
};
// GoogleTest finds this operator by the type's namespace and uses it to print the calls when two
// lists differ.
std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << "{events " << c.events << " buttons " << c.buttons << " at " << c.column << "," << c.row << "}";
}

// The handler receives nothing but its four numbers, so what it sees goes into these shared
// variables. SetUp clears them before each fixture test; a test outside the fixture has to clear
// calls itself.
std::vector<Call> calls;
int depth = 0;
int deepest = 0;
std::function<void()> duringCall;  // what the handler does besides recording

void Recorder(uint16_t events, uint16_t buttons, uint16_t column, uint16_t row) {
  // The depth is raised before duringCall runs, so a second call arriving from inside it would be
  // counted as 2 and remembered in deepest.
  ++depth;
  deepest = std::max(deepest, depth);
  calls.push_back({events, buttons, column, row});
  if (duringCall) {
    duringCall();
  }
  --depth;
}

class MouseDriver : public testing::Test {
 protected:
  void SetUp() override {
    platform::StartHeadlessForTest();
    calls.clear();
    depth = deepest = 0;
    // A function left from an earlier test may hold references to that test's local variables, so
    // it must be dropped before another event is delivered.
    duringCall = nullptr;
    ASSERT_EQ(pc::MouseReset(), pc::kDriverPresent);
  }
};

TEST_F(MouseDriver, ResetCentresHidesAndForgets) {
  host::PointerMoveTo(10, 20);
  host::Button(true, true);
  pc::MouseShowCursor();
  pc::MouseSetEventHandler(31, Recorder);
  ASSERT_EQ(pc::MouseReset(), pc::kDriverPresent);
  const pc::MouseState state = pc::MouseReadState();
  // The centre is column 320 because the driver counts two columns for each picture pixel: 2 *
  // 160. Rows are counted one to one.
  EXPECT_EQ(state.column, 320);
  EXPECT_EQ(state.row, 100);
  EXPECT_EQ(state.buttons, pc::kButtonLeft) << "buttons follow the host";
  const pc::MouseMotion motion = pc::MouseReadMotion();
  EXPECT_EQ(motion.horizontal, 0);
  EXPECT_EQ(motion.vertical, 0);
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, 1);
  EXPECT_FALSE(pc::MouseHandlerInstalled());
  EXPECT_TRUE(calls.empty()) << "events queued before the reset are gone";
}

TEST_F(MouseDriver, CursorShowAndHideCount) {
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, 1);
  pc::MouseShowCursor();
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, 0);
  pc::MouseShowCursor();
  // A second show does not save up credit, so the first hide after it takes effect at once.
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, 0) << "never below shown";
  pc::MouseHideCursor();
  pc::MouseHideCursor();
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, 2);
  uint16_t masks[32];
  for (int i = 0; i < 32; ++i) {
    masks[i] = static_cast<uint16_t>(i * 3);
  }
  pc::MouseSetCursorShape(7, -2, masks);
  EXPECT_EQ(pc::MouseDriverCursor().hotX, 7);
  EXPECT_EQ(pc::MouseDriverCursor().hotY, -2);
  EXPECT_EQ(pc::MouseDriverCursor().masks[31], 93);
}

TEST_F(MouseDriver, PositionFollowsTheHostPointerClamped) {
  // The column is twice x, held within 0 to 639, and the row is y within 0 to 199: 319 gives 638,
  // while 400 would give 800 and is held at 639. The host's own pointer keeps the unclamped
  // values.
  const struct {
    int x, y;
    uint16_t column, row;
  } cases[] = {
      {10, 20, 20, 20}, {0, 0, 0, 0}, {319, 199, 638, 199}, {-5, -300, 0, 0}, {400, 250, 639, 199},
  };
  for (const auto& c : cases) {
    host::PointerMoveTo(c.x, c.y);
    const pc::MouseState state = pc::MouseReadState();
    EXPECT_EQ(state.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(state.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(host::HostPointerX(), c.x);
    EXPECT_EQ(host::HostPointerY(), c.y);
  }
}

TEST_F(MouseDriver, SetPositionHoldsUntilTheHostPointerMoves) {
  // The driver's position is separate from the host pointer's. Reading the state does not pull it
  // back; the next host movement replaces it with that pointer's place, 2 * 161 = 322.
  pc::MouseSetPosition(100, 50);
  pc::MouseReadState();
  EXPECT_EQ(pc::MouseReadState().column, 100);
  EXPECT_EQ(pc::MouseReadState().row, 50);
  host::PointerMoveTo(161, 100);
  EXPECT_EQ(pc::MouseReadState().column, 322);
  EXPECT_EQ(pc::MouseReadState().row, 100);
}

TEST_F(MouseDriver, MotionCountersInMickeysSaturateAndClearOnRead) {
  host::PointerMoveTo(170, 95);  // from the centre (160, 100)
  host::PointerMoveTo(-30, 95);  // off the picture: the whole motion still counts
  pc::MouseMotion motion = pc::MouseReadMotion();
  // One pixel is four mickeys in both directions. The two moves add 40 and then -800, which is
  // -760, the same as one move from 160 to -30.
  EXPECT_EQ(motion.horizontal, 4 * (-30 - 160));
  EXPECT_EQ(motion.vertical, 4 * -5);
  motion = pc::MouseReadMotion();
  EXPECT_EQ(motion.horizontal, 0);
  EXPECT_EQ(motion.vertical, 0);

  // This is 400120 mickeys from -30, far beyond sixteen bits; the counter stops at its limit
  // instead of wrapping round.
  host::PointerMoveTo(100000, -100000);
  motion = pc::MouseReadMotion();
  EXPECT_EQ(motion.horizontal, INT16_MAX);
  EXPECT_EQ(motion.vertical, INT16_MIN);

  host::PointerMoveTo(160, 100);
  // The way back to the centre is itself motion, so it is read away before the next part counts
  // from zero.
  pc::MouseReadMotion();
  host::PointerMickeys(6, -3);  // relative motion: the counters get it as given
  motion = pc::MouseReadMotion();
  EXPECT_EQ(motion.horizontal, 6);
  EXPECT_EQ(motion.vertical, -3);
  // 6 mickeys are 1.5 pixels and -3 are -0.75, so the pointer stands at 161.5 and 99.25 and
  // reports 161 and 99. The next 2 and 3 mickeys bring it to exactly 162 and 100.
  EXPECT_EQ(host::HostPointerX(), 161);
  EXPECT_EQ(host::HostPointerY(), 99);
  EXPECT_EQ(pc::MouseReadState().column, 322);
  host::PointerMickeys(2, 3);  // the quarter pixels left over add up
  EXPECT_EQ(host::HostPointerX(), 162);
  EXPECT_EQ(host::HostPointerY(), 100);
}

TEST_F(MouseDriver, EventsWaitForAPollPointAndCarryTheirMoment) {
  pc::MouseSetEventHandler(31, Recorder);
  host::PointerMoveTo(50, 60);
  host::PointerMoveTo(51, 61);  // pure motion merges
  host::Button(true, true);
  host::PointerMoveTo(52, 62);
  host::Button(false, true);
  host::Button(true, false);
  host::Button(true, false);  // no change: no event
  host::Button(false, false);
  pc::MouseReadMotion();
  // This comes after the events but before their delivery. The expected calls still carry the
  // earlier positions, which shows that each event keeps the place and buttons of its own moment.
  pc::MouseSetPosition(0, 0);
  EXPECT_TRUE(calls.empty()) << "nothing is delivered inside driver calls";
  rt::KeyPressed();
  // The first two moves become one event at the later place, 2 * 51 = 102 and 61. The move after
  // the press stays separate, because merging it would carry it across the button event.
  const std::vector<Call> expected = {
      {pc::kEventMoved, 0, 102, 61},
      {pc::kEventLeftPressed, pc::kButtonLeft, 102, 61},
      {pc::kEventMoved, pc::kButtonLeft, 104, 62},
      {pc::kEventRightPressed, pc::kButtonLeft | pc::kButtonRight, 104, 62},
      {pc::kEventLeftReleased, pc::kButtonRight, 104, 62},
      {pc::kEventRightReleased, 0, 104, 62},
  };
  EXPECT_EQ(calls, expected);
}

TEST_F(MouseDriver, EveryPollPointDelivers) {
  const std::vector<std::pair<const char*, std::function<void()>>> pollPoints = {
      {"key test", [] { rt::KeyPressed(); }},
      {"key read",
       [] {
         // A key has to be waiting, since ReadKey with an empty queue stops the test machine.
         host::KeyStroke('k', 0);
         rt::ReadKey();
       }},
      {"mouse read", [] { pc::MouseReadState(); }},
      {"delay", [] { rt::Delay(1); }},
  };
  pc::MouseSetEventHandler(31, Recorder);
  for (const auto& [name, poll] : pollPoints) {
    calls.clear();
    host::Button(true, true);
    // The release gives the second event and also leaves the button up, so the press in the next
    // round is a change again.
    host::Button(true, false);
    poll();
    EXPECT_EQ(calls.size(), 2u) << name;
  }
}

TEST_F(MouseDriver, MaskSelectsEventsAndZeroStopsTheCalls) {
  pc::MouseSetEventHandler(pc::kEventLeftPressed | pc::kEventRightReleased, Recorder);
  host::PointerMoveTo(10, 10);
  host::Button(true, true);
  host::Button(true, false);
  host::Button(false, true);
  host::Button(false, false);
  rt::KeyPressed();
  // The two moves, the left release and the right press are outside the mask. The count must hold
  // before calls[0] and calls[1] are looked at.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].events, pc::kEventLeftPressed);
  EXPECT_EQ(calls[1].events, pc::kEventRightReleased);

  calls.clear();
  host::Button(true, true);
  pc::MouseSetEventHandler(0, Recorder);  // also drops what was waiting
  host::Button(true, false);
  host::PointerMoveTo(20, 20);
  rt::KeyPressed();
  pc::MouseReadState();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(pc::MouseHandlerInstalled());
}

TEST_F(MouseDriver, HandlerCallsAreNeverNested) {
  pc::MouseSetEventHandler(31, Recorder);
  std::vector<pc::MouseMotion> motions;
  duringCall = [&] {
    // What the event mouse does: read the counters, re-centre, and look at the driver again.
    motions.push_back(pc::MouseReadMotion());
    pc::MouseSetPosition(320, 100);
    pc::MouseReadState();
    // This call, the state read before it and the delay after it are poll points, and two events
    // are still waiting when the first call makes them. Those events must wait until the handler
    // has returned.
    rt::KeyPressed();
    rt::Delay(1);
  };
  host::PointerMoveTo(170, 100);
  host::Button(true, true);
  host::PointerMoveTo(180, 100);
  rt::KeyPressed();
  // The button press lies between the moves, so they do not merge: move, press and move make three
  // calls.
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(deepest, 1);
  ASSERT_EQ(motions.size(), 3u);
  // Both moves, 160 to 180, are 20 pixels or 80 mickeys, and the first call reads them all. The
  // second finds 0, so setting the position inside the handler does not count as motion.
  EXPECT_EQ(motions[0].horizontal, 80) << "the counters hold all motion up to the delivery";
  EXPECT_EQ(motions[1].horizontal, 0);
}

// This test stands outside the fixture because SetUp requires a driver that answers. Without one,
// installing a handler has no effect, and the state and counters read as zero whatever the host
// does.
TEST(MouseDriverAbsent, NoDriverAnswersNothing) {
  platform::StartHeadlessForTest(false);
  EXPECT_FALSE(pc::MousePresent());
  EXPECT_EQ(pc::MouseReset(), 0);
  pc::MouseSetEventHandler(31, Recorder);
  calls.clear();
  host::PointerMoveTo(10, 10);
  host::Button(true, true);
  rt::KeyPressed();
  EXPECT_TRUE(calls.empty());
  const pc::MouseState state = pc::MouseReadState();
  EXPECT_EQ(state.buttons, 0);
  EXPECT_EQ(state.column, 0);
  EXPECT_EQ(pc::MouseReadMotion().horizontal, 0);
  platform::StartHeadlessForTest(true);
  EXPECT_EQ(pc::MouseReset(), pc::kDriverPresent);
}

}  // namespace
