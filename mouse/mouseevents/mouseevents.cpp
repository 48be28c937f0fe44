// mouseevents.cpp - the event mouse: the driver calls MouseEventHandler on every event; the
// pointer is moved through the four handler variables, which DriverHook may fill with the screen
// library's handlers.
#include "mouseevents.h"

#include <algorithm>
#include <iterator>

#include "pc.h"

// clang-format off
const CursorShape arrowShape = {
    "fleche", 0, 0,
    {0x3fff, 0x1fff, 0x0fff, 0x07ff, 0x03ff, 0x01ff, 0x00ff, 0x007f,
     0x003f, 0x003f, 0x01ff, 0x00ff, 0x10ff, 0xf87f, 0xf87f, 0xfc17},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7c00, 0x7e00, 0x7d98,
     0x7f80, 0x7e00, 0x7c00, 0x6e00, 0x0600, 0x0300, 0x0300, 0x0000},
};
// clang-format on

// clang-format off
const CursorShape handShape = {
    "main", 0, 5,
    {0xffff, 0xffff, 0xff07, 0xfe03, 0x8000, 0x0000, 0x8000, 0xf000,
     0xf800, 0xf800, 0xfc00, 0xfc00, 0xfe07, 0xffff, 0xffff, 0xffff},
    {0x0000, 0x0000, 0x0000, 0x00f8, 0x001c, 0x7fef, 0x0077, 0x07bf,
     0x007f, 0x03bf, 0x007c, 0x01b8, 0x0000, 0x0000, 0x0000, 0x0000},
};
// clang-format on

namespace {

// Event mask: moved, left pressed, left released, right pressed, right released.
constexpr uint16_t kAllEvents = 31;

}  // namespace

void NoMotion(int16_t /*dx*/, int16_t /*dy*/, int16_t& /*x*/, int16_t& /*y*/) {}

void ShowDriverCursor() { pc::MouseShowCursor(); }

void HideDriverCursor() { pc::MouseHideCursor(); }

void SetCursorShape(uint16_t n) {
  if (n > lastShape) {
    mouseError = -2;
    return;
  }
  const CursorShape& shape = *cursorShapes[n];
  uint16_t masks[32];
  std::copy(std::begin(shape.screenMask), std::end(shape.screenMask), masks);
  std::copy(std::begin(shape.cursorMask), std::end(shape.cursorMask), masks + 16);
  pc::MouseSetCursorShape(shape.hotX, shape.hotY, masks);
  mouseError = 0;
}

void StartMouseEvents() {
  motionHandler = NoMotion;
  selectHandler = SetCursorShape;
  hideHandler = HideDriverCursor;
  showHandler = ShowDriverCursor;
  pointerX = 0;
  pointerY = 0;
  leftButton = false;
  rightButton = false;
  mouseError = 0;
  std::fill(std::begin(cursorShapes), std::end(cursorShapes), nullptr);
  cursorShapes[0] = &arrowShape;
  cursorShapes[1] = &handShape;
  lastShape = 1;
}

void OpenMouse() {
  if (pc::MouseReset() != pc::kDriverPresent) {
    mouseError = -1;
    return;
  }
  const pc::MouseState state = pc::MouseReadState();
  pointerX = static_cast<int16_t>(state.column);
  pointerY = static_cast<int16_t>(state.row);
  leftButton = false;
  rightButton = false;
  pc::MouseSetEventHandler(kAllEvents, MouseEventHandler);
  mouseError = 0;
  DriverHook(motionHandler, selectHandler, hideHandler, showHandler);
  // The position just read goes in as a first motion: with the library's handler it is added,
  // in motion units, to the library pointer's start at the screen centre.
  motionHandler(pointerX, pointerY, pointerX, pointerY);
  showHandler();
}

void CloseMouse() {
  pc::MouseSetEventHandler(0, MouseEventHandler);
  hideHandler();
}

// Called by the driver, one event at a time and never re-entered. The driver is pulled back to
// (100, 100) at every event, so only the counted motion moves the library's pointer.
void MouseEventHandler(uint16_t events, uint16_t buttons, uint16_t column, uint16_t row) {
  leftButton = (buttons & pc::kButtonLeft) != 0;
  rightButton = (buttons & pc::kButtonRight) != 0;
  if (motionHandler == NoMotion) {
    pointerX = static_cast<int16_t>(column);
    pointerY = static_cast<int16_t>(row);
    return;
  }
  pc::MouseSetPosition(100, 100);
  const pc::MouseMotion motion = pc::MouseReadMotion();
  motionHandler(motion.horizontal, motion.vertical, pointerX, pointerY);
  EventHook(static_cast<uint16_t>(pointerX), static_cast<uint16_t>(pointerY), buttons, events);
}
