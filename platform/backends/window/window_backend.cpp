// window_backend.cpp - the emulated PC in an SDL2 window: the backend's answers at the poll points
// (take events, pace the step, present, idle), its waits, and the window opened and closed. The
// window backend's files are the only ones of the project that include SDL.
//
// What runs where: the program's thread does all of this, from its poll points, and presents on
// the renderer path. On the surface path the presenter's thread scales and sends each frame it is
// handed. A recording is encoded on the recorder's thread, fed at each present.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "backends.h"
#include "events.h"
#include "host.h"
#include "hotkeys.h"
#include "machine_internal.h"
#include "mouse.h"
#include "options.h"
#include "pc.h"
#include "poll_policy.h"
#include "presenting.h"
#include "record_settings.h"
#include "recorder.h"
#include "runtime.h"
#include "script.h"
#include "stop_signals.h"
#include "window_state.h"

namespace host {
namespace {

using namespace windowparts;

constexpr double kIdleAfterSeconds = 0.050;  // quiet this long: polls sleep until input
constexpr int kScriptWaitMilliseconds = 2;   // while a script plays, its waits count the polls
constexpr int kBeforeStepsWaitMilliseconds = 50;
// A program that made a key test this recently steps (a loaded machine may hold one step long).
constexpr double kSteppingWithinSeconds = 0.5;
constexpr double kPumpIntervalSeconds = 0.004;  // taking events costs some microseconds
constexpr int kTitleBarAllowance = 40;          // room left for the window manager's decorations

constexpr const char* kNoDisplay = "cannot open a window (no display)";
// What runs without one: --headless alone has no input and ends at once.
constexpr const char* kWithoutWindow =
    ": run without a window as --headless --script FILE (the README's scripts are in docs/scripts)";

void TakeRest(WindowHost& w, Rest rest) {
  if (rest == Rest::kNap) {
    WaitForEvents(w, kScriptWaitMilliseconds);
  } else if (rest == Rest::kUntilInput) {
    WaitForInput(w);
  }
}

// The program is known to wait.
void WaitQuietly(WindowHost& w) { TakeRest(w, WaitingRest(ScriptPlays())); }

// The X server's socket, or -1 (another display server).
int DisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

bool HasEnvironment(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0';
}

int AutomaticScale(bool squarePixels) {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  const int fitW = usable.w / pc::kScreenWidth;
  const int fitH = (usable.h - kTitleBarAllowance) / ShownHeightUnits(squarePixels);
  return std::max(1, std::min(fitW, fitH));
}

class WindowBackend final : public Backend {
 public:
  // A window opens with all its state fresh.
  bool Open(const platform::Options& options, std::string* error);
  WindowHost* State() { return state_.get(); }
  bool IsOpen() const { return state_ != nullptr && state_->window != nullptr; }

  void Poll(PollKind kind) override {
    WindowHost& w = *state_;
    StopIfAsked();
    ButtonsAtPollStart(w);
    uint64_t now = Now();
    w.steps.Reached(kind);
    if (now >= w.input.nextPump) {
      PumpEvents(w, now);
      now = Now();
    }
    if (kind == PollKind::MouseRead && StrokeAtRead(w)) w.input.inputArrived = true;
    const Pacing pacing = PacingAt(kind, w.pacer.Limited(), StrokePending(w));
    const bool paced = pacing == Pacing::kKept;
    if (paced) {
      w.pacer.Pace(now, [&](uint64_t deadline) { WaitUntil(w, deadline, false); });
      now = Now();
    } else if (pacing == Pacing::kLetThrough) {
      w.pacer.Unpaced(now);
    }
    // The handler draws the pointer before the picture is taken.
    DeliverMouseEvents();
    if (w.steps.TakesPictureAt(kind, now, w.timing.steppingWithin) && StepPresentDue(w, now, paced)) {
      PresentStep(w, now);
      now = Now();
    }
    if (kind == PollKind::MouseRead && !w.steps.Stepping(now, w.timing.steppingWithin)) {
      IdleInMouseLoop(w, now);
    } else {
      const RestFacts facts{ScriptPlays(), rt::internal::KeyWaiting(), StrokePending(w), w.input.inputArrived};
      TakeRest(w, RestAt(kWindowRest, w.idle, w.pacer, w.timing.ticksPerSecond, now, facts,
                         [&] { return ScreenChanged(w); }));
    }
    w.input.inputArrived = false;
    ButtonsSeenAt(w, kind);
    if (kind == PollKind::KeyTest) w.steps.KeyTestReturned(Now());
  }

  void WaitForKey() override {
    WindowHost& w = *state_;
    w.input.inputArrived = false;
    if (platform::ScriptTypedKeyAtEmptyRead()) return;
    bool pending = true;  // as in WaitUntil
    while (!w.input.inputArrived) {
      StopIfAsked();
      const uint64_t now = Now();
      if (w.showing.mustPresent || (pending && PresentDue(w, now, true))) {
        PresentIfChanged(w, now);
        pending = false;
      }
      if (pending) {
        WaitForEvents(w, 1);
      } else {
        WaitQuietly(w);
      }
    }
  }

  void Delay(uint32_t milliseconds) override {
    WindowHost& w = *state_;
    const uint64_t now = Now();
    WaitUntil(w, now + static_cast<uint64_t>(milliseconds) * w.timing.ticksPerSecond / 1000u, true);
    PumpEvents(w, Now());
  }

  void ModeChanged() override {
    state_->console.Clear(pc::InGraphicsMode());
    state_->showing.mustPresent = true;
  }

  void ConsoleLine(std::string_view text) override { state_->console.Line(text); }

  void EventMouseChanged(bool) override { UpdateCapture(*state_); }

  void Shutdown() override {
    recorder::Stop(Now());
    if (!IsOpen()) return;
    WindowHost& w = *state_;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    if ((SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(w.window, 0);
    w.presenter.Close();
    SDL_DestroyWindow(w.window);
    w.window = nullptr;
    SDL_Quit();
    ReleaseStopSignals();
  }

 private:
  // A loop that only reads the mouse (following the pointer, waiting for a click) reacts to a
  // motion over two reads (moved, then at rest: draw), so it runs freely for two reads after any
  // input; what it drew waits for its present asleep; two reads without news sleep until input.
  static void IdleInMouseLoop(WindowHost& w, uint64_t now) {
    if (w.input.inputArrived || StrokePending(w)) {
      w.quietReads = 0;
      return;
    }
    if (ScreenChanged(w)) {
      w.quietReads = 0;
      const uint64_t due = w.showing.lastPresent + w.timing.presentInterval;
      if (now < due) WaitForEvents(w, static_cast<int>((due - now) * 1000 / w.timing.ticksPerSecond) + 1);
    } else if (++w.quietReads >= 2) {
      // Before the first key test these may be the first reads of a step (diffcomp's probe):
      // only slices of waiting, until the program shows whether it steps.
      if (w.steps.stepStart == 0) {
        WaitForEvents(w, kBeforeStepsWaitMilliseconds);
      } else {
        WaitQuietly(w);
      }
    }
    if (w.input.inputArrived) w.quietReads = 0;
  }

  bool Fail(std::string* error, const char* what) {
    WindowHost& w = *state_;
    if (error != nullptr) *error = std::string(what) + kWithoutWindow;
    w.presenter.Close();
    if (w.window != nullptr) SDL_DestroyWindow(w.window);
    w.window = nullptr;
    SDL_Quit();
    return false;
  }

  std::unique_ptr<WindowHost> state_;
};

bool WindowBackend::Open(const platform::Options& options, std::string* error) {
  state_ = std::make_unique<WindowHost>();
  WindowHost& w = *state_;
  w.squarePixels = options.squarePixels;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The window's surface is plain memory the display server reads, not a renderer's texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Only a real display: without one SDL would fall back to an invisible driver (unless the user
  // names a driver in SDL_VIDEODRIVER, which wins over this hint).
  const bool x11 = HasEnvironment("DISPLAY");
  const bool wayland = HasEnvironment("WAYLAND_DISPLAY");
  if (!x11 && !wayland && !HasEnvironment("SDL_VIDEODRIVER")) return Fail(error, kNoDisplay);
  if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail(error, kNoDisplay);

  const int fits = AutomaticScale(w.squarePixels);
  int scale = options.scale > 0 ? options.scale : fits;
  if (scale > fits) {
    std::fprintf(stderr, "%s: --scale %d does not fit the screen; scale %d\n", platform::ProgramName(), scale, fits);
    scale = fits;
  }
  // Hidden until the renderer is there: making one may recreate the window.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  w.fullscreen = options.fullscreen;
  if (w.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int shownHeight = ShownHeightUnits(w.squarePixels);
  w.window = SDL_CreateWindow(platform::ProgramName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              pc::kScreenWidth * scale, shownHeight * scale, flags);
  if (w.window == nullptr) return Fail(error, kNoDisplay);
  SDL_SetWindowMinimumSize(w.window, pc::kScreenWidth / 2, shownHeight / 2);
  std::string why;
  if (!w.presenter.Open(w.window, w.squarePixels, &why)) return Fail(error, why.c_str());
  SDL_ShowWindow(w.window);

  Timing& timing = w.timing;
  timing.ticksPerSecond = SDL_GetPerformanceFrequency();
  SDL_DisplayMode mode;
  int refresh = 60;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(w.window)), &mode) == 0 &&
      mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  timing.presentInterval = timing.ticksPerSecond / static_cast<uint64_t>(refresh);
  timing.pumpInterval = timing.Ticks(kPumpIntervalSeconds);
  timing.steppingWithin = timing.Ticks(kSteppingWithinSeconds);
  const uint64_t now = Now();
  w.showing.lastPresent = w.showing.busyPresentAt = now;
  w.idle.Start(now, timing.Ticks(kIdleAfterSeconds));
  w.input.nextPump = now;
  w.input.displayConnection = DisplayConnection(w.window);
  w.pacer.Start(options.speed, timing.ticksPerSecond, now);
  PlaceAtDesktopPointer(w);
  w.console.Clear(false);
  w.recordSettings = RecordSettingsFor(options, timing.ticksPerSecond, recorder::kMostFramesPerSecond, true);
  if (!options.recordPath.empty()) recorder::Start(options.recordPath, w.recordSettings);
  UpdateTitle(w);
  SDL_StartTextInput();
  CatchStopSignals(false);  // no restart: a blocking wait returns and sees the request
  return true;
}

WindowBackend backend;

}  // namespace

Backend* CreateWindowBackend(const platform::Options& options, std::string* error) {
  if (backend.IsOpen()) backend.Shutdown();
  if (!backend.Open(options, error)) return nullptr;
  return &backend;
}

WindowHost* OpenWindow() { return backend.IsOpen() ? backend.State() : nullptr; }

}  // namespace host
