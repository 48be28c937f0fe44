// mouse.h - the host mouse as the machine gets it. The host pointer is hidden over the picture and
// its place there is the polled position; while an event-mouse handler is installed the mouse is
// captured and its relative motion fed at four mickeys a picture pixel, released with Ctrl+F10 or
// when the window loses the focus and taken back with a click in the window (that click is not
// passed on); released, the host pointer comes back where the machine's screen shows its pointer.
// Buttons reach the machine through the click hold; a polled program's pointer moved with a
// button down, through the stroke feed (stroke.h). On the program's thread.
#pragma once

#include "host.h"

namespace host::windowparts {

struct WindowHost;

struct Capture {
  bool captured = false;                   // relative mode for the event mouse
  bool releasedByUser = false;             // Ctrl+F10 or focus loss; a click in the window captures again
  bool swallowButton[2] = {false, false};  // the click that captured, kept from the program
  bool cursorHidden = false;
  bool entered = false;      // the pointer entered the window and has not been reported since
  double mickeyRestX = 0.0;  // fractions of a mickey not fed yet
  double mickeyRestY = 0.0;
  // The pointing device reports places, not motion (a tablet, a touch screen, a VM's or a remote
  // desktop's pointer): the event mouse follows the desktop pointer over the picture instead.
  bool placesOnly = false;
  bool heldHuge = false;  // a motion too large for a hand, kept until the next tells what it was
  int heldX = 0;
  int heldY = 0;
};

// The window has opened: the machine's host pointer is put where the desktop pointer stands (no
// motion), so that the first report of it is no motion of the hand.
void PlaceAtDesktopPointer(WindowHost& w);
// The pointer at a window point (not captured). A report of the pixel the host pointer is on is
// no motion; the first after the pointer entered the window is none either (the pointer is
// placed there).
void PointerAt(WindowHost& w, int windowX, int windowY);
// The desktop pointer entered the window.
void PointerEntered(WindowHost& w);
// Captured motion in window points. In relative mode a device that reports places gives them as
// motion: motions that stand where the desktop pointer stands, or two in a row too large for a
// hand, end the capture for good (the desktop pointer is followed then).
void CapturedMotion(WindowHost& w, int pointsX, int pointsY);
// The left (0) or right (1) button went down or up at a window point. False when the program
// is not to hear of it (the click that takes the mouse back).
bool MouseButton(WindowHost& w, int which, bool down, int windowX, int windowY);
// The event mouse is captured while a handler is installed, the window has the focus, and the
// user has not released it; called after events and when the handler changes.
void UpdateCapture(WindowHost& w);
void FocusLost(WindowHost& w);
// The host pointer left the window.
void PointerLeft(WindowHost& w);
// A polled program's mouse read: the next place of a stroke (stroke.h) is fed before it answers.
// True when something was fed.
bool StrokeAtRead(WindowHost& w);
// Whether a stroke still has places or buttons to feed.
bool StrokePending(const WindowHost& w);
// At the start of a poll point: held releases whose press has been seen go through.
void ButtonsAtPollStart(WindowHost& w);
// At the end of a poll point of `kind`: presses it let the program see are marked so.
void ButtonsSeenAt(WindowHost& w, PollKind kind);

}  // namespace host::windowparts
