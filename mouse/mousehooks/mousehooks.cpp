// mousehooks.cpp - the do-nothing defaults of the two hooks.
#include "mousehooks.h"

void NoHandOut(MotionHandler& /*motion*/, SelectHandler& /*select*/, HideHandler& /*hide*/, ShowHandler& /*show*/) {}

void NoEvent(uint16_t /*x*/, uint16_t /*y*/, uint16_t /*buttons*/, uint16_t /*events*/) {}

void StartMouseHooks() {
  DriverHook = NoHandOut;
  EventHook = NoEvent;
}
