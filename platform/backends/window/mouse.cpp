// mouse.cpp - the host pointer and buttons fed to the machine's mouse, and its capture.
#include "mouse.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "hotkeys.h"
#include "pc.h"
#include "pointer_locator.h"
#include "window_state.h"

namespace host::windowparts {
namespace {

// Floor division, for pointer places left of or above the picture.
int FloorDiv(double value) { return static_cast<int>(std::floor(value)); }

void ShowCursor(WindowHost& w, bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  w.capture.cursorHidden = !shown;
}

// Over the picture the host pointer is hidden: the program draws its own. Not while the user has
// released an event-mouse program's capture: then the desktop pointer shows where the hand is.
bool HiddenOverPicture(const WindowHost& w) { return !(w.capture.releasedByUser && pc::MouseHandlerInstalled()); }

// A polled program's pointer moved with a button down, or while places still wait to be fed,
// goes through the stroke feed.
bool Stroking(const WindowHost& w) { return w.pointer.Stroking(!w.capture.captured && !pc::MouseHandlerInstalled()); }

}  // namespace

void PlaceAtDesktopPointer(WindowHost& w) {
  int desktopX = 0, desktopY = 0, windowX = 0, windowY = 0, width = 0, height = 0;
  SDL_GetGlobalMouseState(&desktopX, &desktopY);
  SDL_GetWindowPosition(w.window, &windowX, &windowY);
  SDL_GetWindowSize(w.window, &width, &height);
  const int x = desktopX - windowX, y = desktopY - windowY;
  if (x < 0 || y < 0 || x >= width || y >= height) return;  // its entry will place it
  const Placement& m = w.presenter.Mapping();
  PointerPlacedAt(FloorDiv(m.PictureX(x)), FloorDiv(m.PictureY(y)));
}

void PointerEntered(WindowHost& w) { w.capture.entered = true; }

void PointerAt(WindowHost& w, int windowX, int windowY) {
  const Placement& m = w.presenter.Mapping();
  const double px = m.PictureX(windowX);
  const double py = m.PictureY(windowY);
  const bool over = px >= 0 && py >= 0 && px < pc::kScreenWidth && py < pc::kScreenHeight;
  const bool hide = over && HiddenOverPicture(w);
  if (hide != w.capture.cursorHidden && !w.capture.captured) ShowCursor(w, !hide);
  const int x = FloorDiv(px), y = FloorDiv(py);
  const bool entering = w.capture.entered;
  w.capture.entered = false;
  if (Stroking(w)) {
    w.pointer.StrokeTo(x, y);
  } else if (x != HostPointerX() || y != HostPointerY()) {
    // Where the hand came in, or where the window came under it (framed, moved), is no motion,
    // and none is left in the driver's counters for a handler installed later.
    if (entering) {
      PointerPlacedAt(x, y);
    } else {
      PointerMoveTo(x, y);
    }
  }
}

bool StrokeAtRead(WindowHost& w) { return w.pointer.AtRead(); }

bool StrokePending(const WindowHost& w) { return w.pointer.Pending(); }

namespace {

// Four mickeys a picture pixel; the fractions are kept.
void RelativeMotion(WindowHost& w, int pointsX, int pointsY) {
  Capture& capture = w.capture;
  const Placement& m = w.presenter.Mapping();
  capture.mickeyRestX += 4.0 * pointsX / m.PointsPerPixelX();
  capture.mickeyRestY += 4.0 * pointsY / m.PointsPerPixelY();
  const int mx = static_cast<int>(capture.mickeyRestX);
  const int my = static_cast<int>(capture.mickeyRestY);
  capture.mickeyRestX -= mx;
  capture.mickeyRestY -= my;
  if (mx != 0 || my != 0) PointerMickeys(mx, my);
}

// More window points in one motion than a hand moves between two reports of the fastest mouse.
constexpr int kHugeMotion = 128;

bool Huge(int x, int y) { return std::abs(x) >= kHugeMotion || std::abs(y) >= kHugeMotion; }

// The motion is the place the desktop pointer stands at (in the desktop's points).
bool IsDesktopPlace(int pointsX, int pointsY) {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return std::abs(x - pointsX) <= 1 && std::abs(y - pointsY) <= 1;
}

}  // namespace

void CapturedMotion(WindowHost& w, int pointsX, int pointsY) {
  Capture& capture = w.capture;
  const bool huge = Huge(pointsX, pointsY);
  if ((huge && (capture.heldHuge || IsDesktopPlace(pointsX, pointsY)))) {
    capture.placesOnly = true;
    capture.heldHuge = false;
    UpdateCapture(w);
    return;
  }
  if (capture.heldHuge) {
    capture.heldHuge = false;
    RelativeMotion(w, capture.heldX, capture.heldY);
  }
  if (huge) {
    capture.heldHuge = true;
    capture.heldX = pointsX;
    capture.heldY = pointsY;
    return;
  }
  RelativeMotion(w, pointsX, pointsY);
}

bool MouseButton(WindowHost& w, int which, bool down, int windowX, int windowY) {
  Capture& capture = w.capture;
  if (down && capture.releasedByUser && pc::MouseHandlerInstalled()) {
    capture.releasedByUser = false;  // this click only takes the mouse back
    capture.swallowButton[which] = true;
    return false;
  }
  if (!down && capture.swallowButton[which]) {
    capture.swallowButton[which] = false;
    return false;
  }
  if (!capture.captured) PointerAt(w, windowX, windowY);
  w.pointer.Button(which, down);
  return true;
}

void UpdateCapture(WindowHost& w) {
  Capture& capture = w.capture;
  const bool focused = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  const bool want = pc::MouseHandlerInstalled() && !capture.releasedByUser && !capture.placesOnly && focused;
  if (want == capture.captured) return;
  capture.captured = want;
  capture.mickeyRestX = capture.mickeyRestY = 0.0;
  capture.heldHuge = false;
  SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
  UpdateTitle(w);
  if (!want && !focused) {
    ShowCursor(w, true);
  } else if (!want) {
    // The host pointer comes back where the machine's screen shows its pointer (the screen
    // library's crosshair), placed there without motion so the warp's own motion event moves
    // nothing; the machine's host pointer when the screen shows none. Pointer and crosshair
    // then move together, and a recapture goes on from there.
    int x = HostPointerX();
    int y = HostPointerY();
    if (platform::internal::LocatePointer(&x, &y)) PointerPlacedAt(x, y);
    const Placement& m = w.presenter.Mapping();
    SDL_WarpMouseInWindow(w.window, m.WindowX(x + 0.5), m.WindowY(y + 0.5));
    ShowCursor(w, !HiddenOverPicture(w));
  }
}

void FocusLost(WindowHost& w) {
  w.capture.releasedByUser = true;
  w.pointer.LetGo();  // the releases would go to another window
}

void PointerLeft(WindowHost& w) {
  if (w.capture.cursorHidden && !w.capture.captured) ShowCursor(w, true);
}

void ButtonsAtPollStart(WindowHost& w) { w.pointer.PollBegins(); }

void ButtonsSeenAt(WindowHost& w, PollKind kind) { w.pointer.PollEnds(kind); }

}  // namespace host::windowparts
