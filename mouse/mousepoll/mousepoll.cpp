// mousepoll.cpp - the polled mouse: driver check, driver cursor off, reads on demand.
#include "mousepoll.h"

#include "pc.h"
#include "runtime.h"

void CheckMouse() {
  if (pc::MouseReset() == pc::kDriverPresent) {
    return;
  }
  // Nothing else runs: the screen is not returned to text mode.
  rt::WriteLine("souris non installée");
  rt::Delay(1500);
  rt::Halt(0);
}

void HideMouseCursor() {
  rt::Delay(1);
  pc::MouseHideCursor();
}

// A press is fresh when the button was up at the previous read; the first read compares with
// zero, so a button already held counts as a fresh press.
bool ReadMouse() {
  const pc::MouseState state = pc::MouseReadState();
  pollX = state.column;
  pollY = state.row;
  pollLeft = (state.buttons & pc::kButtonLeft) != 0;
  pollRight = (state.buttons & pc::kButtonRight) != 0;
  pollRightPressed = pollRight && !lastRight;
  pollLeftPressed = pollLeft && !lastLeft;
  const bool unchanged = pollX == lastX && pollY == lastY;
  lastRight = pollRight;
  lastLeft = pollLeft;
  lastX = pollX;
  lastY = pollY;
  return unchanged;
}

void StartMousePoll() {
  pollX = pollY = 0;
  pollLeft = pollRight = false;
  pollLeftPressed = pollRightPressed = false;
  lastX = lastY = 0;
  lastLeft = lastRight = false;
}
