// MouseEvents in-process: its shapes, the handlers' hand-over, events, the driver's cursor, the default hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host.h"
#include "machine_internal.h"
#include "mouseevents.h"
#include "mousehooks.h"
#include "pc.h"
#include "pointer_locator.h"
#include "program_testing.h"
#include "runtime.h"
#include "testing.h"
#include "vgascreen.h"
#include "vgascreen_internal.h"

namespace {

// One recorded call of the event hook, its fields in the order of the hook's arguments.
struct EventCall {
  uint16_t x, y, buttons, events;
};
// The hook is a plain function and can carry no state of its own, so the calls collect here. Start
// empties the list, so a test sees none of an earlier test's calls.
std::vector<EventCall> eventCalls;
void RecordEvent(uint16_t x, uint16_t y, uint16_t buttons, uint16_t events) {
  eventCalls.push_back({x, y, buttons, events});
}

// Every test begins with a freshly started program and a driver present. Start is separate from
// SetUp so that a test can start over without a driver.
class MouseEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }
  static void Start(bool mousePresent) {
    StartProgramForTest(StartMouseEvents, mousePresent);
    eventCalls.clear();
  }
  // Rows of 320 bytes, one byte a pixel: At(240, 125) reads byte 320 * 125 + 240 = 40240.
  static uint8_t At(int x, int y) { return pc::pictureMemory[320 * y + x]; }
  // The key test's answer is dropped. The tests call this after each host action and before they
  // look at its effect.
  static void Poll() { rt::KeyPressed(); }
};

TEST_F(MouseEventsTest, StartUpRegistersTheTwoShapes) {
  // The index of the last shape, not their number: two shapes give 1.
  EXPECT_EQ(lastShape, 1);
  ASSERT_EQ(cursorShapes[0], &arrowShape);
  ASSERT_EQ(cursorShapes[1], &handShape);
  EXPECT_EQ(cursorShapes[2], nullptr);
  EXPECT_STREQ(arrowShape.name, "fleche");
  EXPECT_STREQ(handShape.name, "main");
}

TEST_F(MouseEventsTest, WithTheLibraryOpenThePointerStartsFromTheCentrePlusTheDriverPosition) {
  // The screen opens before the mouse: OpenMouse then installs the pointer handlers instead of the
  // driver's own.
  OpenScreen();
  OpenMouse();
  EXPECT_EQ(mouseError, 0);
  EXPECT_TRUE(pc::MouseHandlerInstalled());
  EXPECT_EQ(motionHandler, &PointerMotion);
  EXPECT_EQ(selectHandler, &SelectPointer);
  EXPECT_EQ(hideHandler, &HidePointer);
  EXPECT_EQ(showHandler, &ShowPointer);
  // (640, 400) motion units plus the driver's (320, 100), divided by 4.
  EXPECT_EQ(pointerX, 240);
  EXPECT_EQ(pointerY, 125);
  EXPECT_EQ(showCount, 1);
  EXPECT_EQ(At(240, 125), 15);
  EXPECT_EQ(At(243, 125), 255);
  // The driver's position, column 320 at two columns a pixel, is pixel (160, 100). Nothing may be
  // drawn there.
  EXPECT_EQ(At(160, 100), 0);

  // Ten pixels right and five up: 40 and -20 mickeys.
  host::PointerMoveTo(170, 95);
  Poll();
  // 240 + 40 / 4 = 250, and 125 - 20 / 4 = 120 for the row.
  EXPECT_EQ(pointerX, 250);
  EXPECT_EQ(pointerY, 120);
  EXPECT_EQ(At(250, 120), 15);
  // Moving the crosshair puts back the picture it covered.
  EXPECT_EQ(At(240, 125), 0);
  // Each event pulls the driver back to (100, 100): only counted motion moves the pointer.
  const pc::MouseState driver = pc::MouseReadState();
  EXPECT_EQ(driver.column, 100);
  EXPECT_EQ(driver.row, 100);

  CloseMouse();
  EXPECT_FALSE(pc::MouseHandlerInstalled());
  EXPECT_EQ(showCount, 0);
  EXPECT_EQ(At(250, 120), 0);
  // With the handler gone, host motion must leave the pointer's last position as it was.
  host::PointerMoveTo(100, 50);
  Poll();
  EXPECT_EQ(pointerX, 250);
  CloseScreen();
  EXPECT_EQ(DriverHook, &NoHandOut);
}

// What the window asks when it gives the captured mouse back: the crosshair's place while it
// stands on the picture. The host pointer put there by the backend moves no pointer, and from
// there the two move together. A fresh test machine has no locator.
TEST_F(MouseEventsTest, TheLocatorAnswersTheCrosshairAndAPlacedHostPointerMovesNothing) {
  int x = -1, y = -1;
  EXPECT_FALSE(platform::internal::LocatePointer(&x, &y)) << "parked at start-up";
  OpenScreen();
  OpenMouse();
  ASSERT_TRUE(platform::internal::LocatePointer(&x, &y));
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 125);
  // 240 pixels right: the crosshair stops at the edge, the host pointer goes on.
  host::PointerMoveTo(400, 95);
  Poll();
  ASSERT_TRUE(platform::internal::LocatePointer(&x, &y));
  // 240 + 240 = 480 is held at the last column, 319. The row goes from 125 to 120.
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 120);
  host::PointerPlacedAt(x, y);
  Poll();
  EXPECT_EQ(pointerX, 319);
  EXPECT_EQ(At(319, 120), 15);
  EXPECT_EQ(host::HostPointerX(), 319);
  host::PointerMoveTo(309, 130);
  Poll();
  // Ten left of 319. Had the host pointer still counted from 400, the move would be 91 pixels and
  // end at 228.
  EXPECT_EQ(pointerX, 309);
  EXPECT_EQ(pointerY, 130);

  CloseMouse();
  EXPECT_FALSE(platform::internal::LocatePointer(&x, &y)) << "hidden";
  // A drawn crosshair is enough for the locator, even with the mouse closed.
  DrawCrosshair(100, 50, 15);
  EXPECT_TRUE(platform::internal::LocatePointer(&x, &y));
  platform::StartHeadlessForTest();
  EXPECT_FALSE(platform::internal::LocatePointer(&x, &y));
}

TEST_F(MouseEventsTest, EachEventGoesToTheEventHook) {
  OpenScreen();
  OpenMouse();
  EventHook = RecordEvent;
  host::PointerMoveTo(164, 100);
  Poll();
  ASSERT_FALSE(eventCalls.empty());
  // Four pixels are 16 mickeys, so 240 + 16 / 4 = 244: the hook gets the pointer's place, not the
  // driver's column.
  EXPECT_EQ(eventCalls.back().x, 244);
  EXPECT_EQ(eventCalls.back().y, 125);
  EXPECT_NE(eventCalls.back().events & pc::kEventMoved, 0);

  // A button change without motion: zero motion, the same position, the button bits.
  eventCalls.clear();
  host::Button(true, true);
  Poll();
  ASSERT_EQ(eventCalls.size(), 1u);
  EXPECT_EQ(eventCalls[0].x, 244);
  EXPECT_EQ(eventCalls[0].y, 125);
  EXPECT_EQ(eventCalls[0].buttons, pc::kButtonLeft);
  EXPECT_NE(eventCalls[0].events & pc::kEventLeftPressed, 0);
  EXPECT_TRUE(leftButton);
  EXPECT_FALSE(rightButton);
  EXPECT_EQ(pointerX, 244);

  // Both changes come before one poll, and neither may be lost.
  host::Button(false, true);
  host::Button(true, false);
  Poll();
  EXPECT_FALSE(leftButton);
  EXPECT_TRUE(rightButton);
  // The hook is global, so the recorder is taken out again.
  EventHook = NoEvent;
}

TEST_F(MouseEventsTest, WithoutTheLibraryTheDriversCursorAndCoordinatesServe) {
  // No OpenScreen here, so the default handlers stay in place.
  OpenMouse();
  EventHook = RecordEvent;
  EXPECT_EQ(motionHandler, &NoMotion);
  EXPECT_EQ(showHandler, &ShowDriverCursor);
  EXPECT_EQ(pointerX, 320);
  EXPECT_EQ(pointerY, 100);
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, 0);

  host::PointerMoveTo(10, 20);
  Poll();
  // The driver's column is used undivided: pixel 10 is column 20, while rows count one to one.
  EXPECT_EQ(pointerX, 20);
  EXPECT_EQ(pointerY, 20);
  host::Button(true, true);
  Poll();
  EXPECT_TRUE(leftButton);
  EXPECT_TRUE(eventCalls.empty());  // the hook is called only with a motion handler

  CloseMouse();
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, 1);
  EXPECT_FALSE(pc::MouseHandlerInstalled());
  EventHook = NoEvent;
}

TEST_F(MouseEventsTest, WithoutADriverEverythingKeepsItsDefaults) {
  Start(false);
  OpenScreen();
  // An arbitrary mark that shows OpenMouse leaves the position alone when it fails.
  pointerX = 7;
  OpenMouse();
  EXPECT_EQ(mouseError, -1);
  EXPECT_FALSE(pc::MouseHandlerInstalled());
  // The screen is open, yet its handlers are not taken over without a driver.
  EXPECT_EQ(motionHandler, &NoMotion);
  EXPECT_EQ(hideHandler, &HideDriverCursor);
  EXPECT_EQ(pointerX, 7);
  EXPECT_FALSE(leftButton);
  EXPECT_EQ(showCount, 0);
}

TEST_F(MouseEventsTest, SetCursorShapeTakesOnlyRegisteredShapes) {
  pc::MouseReset();
  SetCursorShape(1);
  EXPECT_EQ(mouseError, 0);
  // A reference, so it shows each later change of shape; the copy below keeps the state to compare
  // with.
  const pc::DriverCursor& cursor = pc::MouseDriverCursor();
  EXPECT_EQ(cursor.hotX, 0);
  EXPECT_EQ(cursor.hotY, 5);
  // Words 0 to 15 are the rows of the first mask and 16 to 31 those of the second, so 16 + 5 is
  // row 5 of the second.
  EXPECT_EQ(cursor.masks[2], 0xff07);
  EXPECT_EQ(cursor.masks[15], 0xffff);
  EXPECT_EQ(cursor.masks[16 + 5], 0x7fef);
  EXPECT_EQ(cursor.masks[16 + 11], 0x01b8);

  const pc::DriverCursor before = cursor;
  // 2 is the first number past lastShape, and 65535 the largest the type holds. A refused number
  // must leave the current shape whole.
  for (const uint16_t n : {uint16_t{2}, uint16_t{32}, uint16_t{65535}}) {
    SetCursorShape(n);
    EXPECT_EQ(mouseError, -2) << n;
    EXPECT_EQ(std::memcmp(cursor.masks, before.masks, sizeof before.masks), 0);
    EXPECT_EQ(cursor.hotY, 5);
  }

  SetCursorShape(0);
  // A valid shape clears the error left by the refused ones.
  EXPECT_EQ(mouseError, 0);
  EXPECT_EQ(cursor.hotY, 0);
  EXPECT_EQ(cursor.masks[0], 0x3fff);
  EXPECT_EQ(cursor.masks[15], 0xfc17);
  EXPECT_EQ(cursor.masks[16 + 7], 0x7d98);
}

TEST(MouseHooks, TheDefaultHookLeavesItsArgumentsAlone) {
  StartMouseHooks();
  // The hook can replace handlers through its arguments, so each starts with a known default to
  // compare afterwards.
  MotionHandler motion = NoMotion;
  SelectHandler select = SetCursorShape;
  HideHandler hide = HideDriverCursor;
  ShowHandler show = ShowDriverCursor;
  DriverHook(motion, select, hide, show);
  EXPECT_EQ(motion, &NoMotion);
  EXPECT_EQ(select, &SetCursorShape);
  EXPECT_EQ(hide, &HideDriverCursor);
  EXPECT_EQ(show, &ShowDriverCursor);
  EXPECT_EQ(EventHook, &NoEvent);
}

}  // namespace
