// window_backend.cpp - the emulated PC in an SDL2 window: shows the picture through the colour
// registers, turns host keys and the pointer into the PC's keystrokes and mouse, paces the steps.
// The only file of the project that includes SDL.
//
// Everything runs on the program's thread, from its poll points: events are taken, the picture is
// presented at the display's rate at most, the steps are paced, and a program that only waits
// sleeps on the event queue instead of spinning.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backends.h"
#include "host.h"
#include "pc.h"
#include "pc_keys.h"
#include "platform_internal.h"
#include "recorder.h"
#include "runtime.h"
#include "script.h"
#include "start.h"

namespace host {
namespace {

constexpr int kLowestSpeed = 1;
constexpr int kHighestSpeed = 100000;
constexpr double kIdleAfterSeconds = 0.050;  // quiet this long: polls wait on the event queue
constexpr int kIdleWaitMilliseconds = 2;
constexpr double kPumpIntervalSeconds = 0.004;  // taking events costs some microseconds
constexpr int kTitleBarAllowance = 40;       // room left for the window manager's decorations
// A busy program loses at most this share of its time to presenting: where a present is dear
// (a software renderer) a program stepping flat out is shown less often than the display's rate.
constexpr double kPresentShare = 0.01;

// ---- Window state -------------------------------------------------------------------------------

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool squarePixels = false;
int speed = 60;  // steps a second at most, 0 for no limit

uint64_t ticksPerSecond = 1;
uint64_t presentInterval = 0;  // one display frame
uint64_t presentCost = 0;      // what the last present cost
uint64_t busyPresentAt = 0;    // a busy program's next present, paid for by its share of time
uint64_t pumpInterval = 0;
uint64_t idleAfter = 0;
uint64_t lastPresent = 0;
uint64_t nextPump = 0;
uint64_t stepDeadline = 0;
uint64_t lastActivity = 0;

// What the window shows now, to present only when something changed.
uint8_t shownPicture[pc::kPictureBytes];
uint8_t shownRegisters[pc::kPaletteBytes];
bool shownGraphics = false;
bool mustPresent = true;  // the window needs drawing whatever the picture holds
bool layoutStale = true;

// 32-bit colours of the 256 registers, rebuilt only when the registers change.
uint32_t colourOf[256];
uint8_t colourOfRegisters[pc::kPaletteBytes];
bool colourOfValid = false;

// The picture's place in the drawable (pixels) and the drawable's pixels per window point.
SDL_Rect pictureRect{0, 0, pc::kScreenWidth, pc::kScreenHeight};
double pixelsPerPointX = 1.0;
double pixelsPerPointY = 1.0;

bool captured = false;       // relative mode for the event mouse
bool releasedByUser = false;  // Ctrl+F10 or focus loss; a click in the window captures again
bool swallowButton[2] = {false, false};  // the click that captured, kept from the program
bool buttonDown[2] = {false, false};      // left, right as the machine has them
bool cursorHidden = false;
double mickeyRestX = 0.0;
double mickeyRestY = 0.0;

bool dropNextText = false;  // the key just handled also typed a character
bool inputArrived = false;
int shotNumber = 0;
recorder::Settings recordSettings;  // for Ctrl+F7 and --record

volatile std::sig_atomic_t stopRequested = 0;
struct sigaction previousInt;
struct sigaction previousTerm;

void OnStopSignal(int) { stopRequested = 1; }

uint64_t Now() { return SDL_GetPerformanceCounter(); }

uint64_t Ticks(double seconds) { return static_cast<uint64_t>(seconds * static_cast<double>(ticksPerSecond)); }

// 6-bit register component to 8 bits, round(v * 255 / 63); no value lies exactly halfway.
uint32_t Expand(uint8_t v) { return (static_cast<uint32_t>(v & 63u) * 255u + 31u) / 63u; }

// ---- Recording: frames are what the window shows, taken as it presents ------------------------

void UpdateTitle();

void RecordShown(uint64_t now) {
  if (recorder::Show(now, now) != recorder::Change::kNone) UpdateTitle();
}

void ToggleRecording() {
  recorder::Toggle(recordSettings, Now());
  UpdateTitle();
}

// ---- Presenting ---------------------------------------------------------------------------------

int ShownHeightUnits() { return squarePixels ? pc::kScreenHeight : pc::kScreenHeight * 6 / 5; }

// The largest integer multiple of the shown shape that fits the drawable, centred; a smaller
// fitting size in the shape when not even one fits.
void UpdateLayout() {
  layoutStale = false;
  int outW = 0, outH = 0, winW = 0, winH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  SDL_GetWindowSize(window, &winW, &winH);
  pixelsPerPointX = winW > 0 ? static_cast<double>(outW) / winW : 1.0;
  pixelsPerPointY = winH > 0 ? static_cast<double>(outH) / winH : 1.0;
  const int unitW = pc::kScreenWidth;
  const int unitH = ShownHeightUnits();
  int w = 0, h = 0;
  const int scale = std::min(outW / unitW, outH / unitH);
  if (scale >= 1) {
    w = unitW * scale;
    h = unitH * scale;
  } else if (static_cast<int64_t>(outW) * unitH <= static_cast<int64_t>(outH) * unitW) {
    w = outW;
    h = static_cast<int>(static_cast<int64_t>(outW) * unitH / unitW);
  } else {
    h = outH;
    w = static_cast<int>(static_cast<int64_t>(outH) * unitW / unitH);
  }
  pictureRect = SDL_Rect{(outW - w) / 2, (outH - h) / 2, std::max(w, 1), std::max(h, 1)};
}

void RebuildColours() {
  std::memcpy(colourOfRegisters, shownRegisters, sizeof colourOfRegisters);
  for (int i = 0; i < 256; ++i) {
    colourOf[i] = 0xFF000000u | Expand(shownRegisters[3 * i]) << 16 | Expand(shownRegisters[3 * i + 1]) << 8 |
                  Expand(shownRegisters[3 * i + 2]);
  }
  colourOfValid = true;
}

void Upload() {
  if (!colourOfValid || std::memcmp(colourOfRegisters, shownRegisters, sizeof shownRegisters) != 0) {
    RebuildColours();
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  const uint8_t* from = shownPicture;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < pc::kScreenWidth; ++x) to[x] = colourOf[from[x]];
    from += pc::kScreenWidth;
  }
  SDL_UnlockTexture(texture);
}

void Draw() {
  if (layoutStale) UpdateLayout();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (shownGraphics) SDL_RenderCopy(renderer, texture, nullptr, &pictureRect);
  SDL_RenderPresent(renderer);
  mustPresent = false;
}

// Whether the machine's screen differs from what the window shows.
bool ScreenChanged() {
  const bool graphics = pc::InGraphicsMode();
  if (graphics != shownGraphics) return true;
  return graphics && (std::memcmp(shownRegisters, pc::ColourRegisters(), sizeof shownRegisters) != 0 ||
                      std::memcmp(shownPicture, pc::Picture(), sizeof shownPicture) != 0);
}

// Takes the machine's picture if it differs from the one shown; presents when anything changed.
void PresentIfChanged(uint64_t now) {
  lastPresent = now;
  const bool changed = ScreenChanged();
  shownGraphics = pc::InGraphicsMode();
  if (changed && shownGraphics) {
    std::memcpy(shownRegisters, pc::ColourRegisters(), sizeof shownRegisters);
    std::memcpy(shownPicture, pc::Picture(), sizeof shownPicture);
    Upload();
  }
  if (changed) lastActivity = now;
  if (changed) RecordShown(now);
  if (changed || mustPresent) {
    Draw();
    const uint64_t end = Now();
    presentCost = end - now;
    busyPresentAt = end + static_cast<uint64_t>(static_cast<double>(presentCost) * (1.0 / kPresentShare - 1.0));
  }
}

// Due once a display frame while the program waits anyway; while it runs, no more often than its
// share of time allows.
bool PresentDue(uint64_t now, bool waiting) {
  return mustPresent || (now >= lastPresent + presentInterval && (waiting || now >= busyPresentAt));
}

// ---- Title, speed, fullscreen, screenshots -----------------------------------------------------

void UpdateTitle() {
  std::string title = platform::ProgramName();
  title += speed == 0 ? " - max" : " - " + std::to_string(speed) + " steps/s";
  if (recorder::Recording()) title += " - recording";
  SDL_SetWindowTitle(window, title.c_str());
}

void SetSpeed(int stepsPerSecond) {
  speed = stepsPerSecond;
  stepDeadline = Now();
  UpdateTitle();
}

// Halving goes from no limit to the highest limit; doubling from the highest limit to none.
void Slower() {
  SetSpeed(speed == 0 ? kHighestSpeed : std::max(kLowestSpeed, speed / 2));
}

void Faster() {
  if (speed != 0) SetSpeed(speed >= kHighestSpeed ? 0 : std::min(kHighestSpeed, speed * 2));
}

void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  layoutStale = true;
  mustPresent = true;
}

void WriteScreenshot() {
  const std::string name = FreshName(".png", &shotNumber);
  std::error_code ignored;
  std::string error;
  if (WritePicturePng(name, &error)) {
    const std::filesystem::path where = std::filesystem::absolute(name, ignored);
    std::fprintf(stderr, "screenshot written to %s\n", where.string().c_str());
  } else {
    std::fprintf(stderr, "screenshot not written: %s\n", error.c_str());
  }
}

// ---- Mouse ---------------------------------------------------------------------------------------

// Floor division, for pointer places left of or above the picture.
int FloorDiv(double value) { return static_cast<int>(std::floor(value)); }

void PointerAt(int windowX, int windowY) {
  if (layoutStale) UpdateLayout();
  const double px = windowX * pixelsPerPointX - pictureRect.x;
  const double py = windowY * pixelsPerPointY - pictureRect.y;
  const bool over = px >= 0 && py >= 0 && px < pictureRect.w && py < pictureRect.h;
  if (over != cursorHidden && !captured) {
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    cursorHidden = over;
  }
  PointerMoveTo(FloorDiv(px * pc::kScreenWidth / pictureRect.w), FloorDiv(py * pc::kScreenHeight / pictureRect.h));
}

// Captured motion in window points to mickeys, four a picture pixel; the fractions are kept.
void RelativeMotion(int pointsX, int pointsY) {
  if (layoutStale) UpdateLayout();
  mickeyRestX += 4.0 * pointsX * pixelsPerPointX * pc::kScreenWidth / pictureRect.w;
  mickeyRestY += 4.0 * pointsY * pixelsPerPointY * pc::kScreenHeight / pictureRect.h;
  const int mx = static_cast<int>(mickeyRestX);
  const int my = static_cast<int>(mickeyRestY);
  mickeyRestX -= mx;
  mickeyRestY -= my;
  if (mx != 0 || my != 0) PointerMotion(mx, my);
}

void SetButton(int which, bool down) {
  if (buttonDown[which] == down) return;
  buttonDown[which] = down;
  Button(which == 0, down);
}

// The event mouse is captured while a handler is installed, the window has the focus, and the
// user has not released it.
void UpdateCapture() {
  const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  const bool want = pc::MouseHandlerInstalled() && !releasedByUser && focused;
  if (want == captured) return;
  captured = want;
  mickeyRestX = mickeyRestY = 0.0;
  SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
  if (!want && !focused) {
    SDL_ShowCursor(SDL_ENABLE);
    cursorHidden = false;
  } else if (!want) {
    // The host pointer comes back where the captured motion left the machine's pointer.
    if (layoutStale) UpdateLayout();
    const double x = pictureRect.x + (HostPointerX() + 0.5) * pictureRect.w / pc::kScreenWidth;
    const double y = pictureRect.y + (HostPointerY() + 0.5) * pictureRect.h / pc::kScreenHeight;
    SDL_WarpMouseInWindow(window, static_cast<int>(x / pixelsPerPointX), static_cast<int>(y / pixelsPerPointY));
    SDL_ShowCursor(SDL_DISABLE);
    cursorHidden = true;
  }
}

// ---- Keyboard ------------------------------------------------------------------------------------

void Key(uint8_t character, uint8_t scanCode) {
  KeyStroke(character, scanCode);
  inputArrived = true;
}

// The host keys that are PC keys with a name (the rest type characters through text input).
struct HostKey {
  SDL_Keycode key;
  std::string_view name;
};
constexpr HostKey kHostKeys[] = {
    {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Enter"},   {SDLK_KP_ENTER, "Enter"}, {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},       {SDLK_UP, "Up"},          {SDLK_DOWN, "Down"},      {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},   {SDLK_HOME, "Home"},      {SDLK_END, "End"},        {SDLK_PAGEUP, "PgUp"},
    {SDLK_PAGEDOWN, "PgDn"}, {SDLK_INSERT, "Insert"},  {SDLK_DELETE, "Delete"},  {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},         {SDLK_F3, "F3"},          {SDLK_F4, "F4"},          {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},         {SDLK_F7, "F7"},          {SDLK_F8, "F8"},          {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},       {SDLK_F11, "F11"},        {SDLK_F12, "F12"},
};

std::optional<pc::KeyCode> NamedKeyOf(SDL_Keycode key) {
  for (const HostKey& host : kHostKeys) {
    if (host.key == key) return pc::KeyNamed(host.name);
  }
  return std::nullopt;
}

void Key(pc::KeyCode code) { Key(code.character, code.scanCode); }

void OnKeyDown(const SDL_KeyboardEvent& event) {
  dropNextText = false;
  const SDL_Keycode key = event.keysym.sym;
  const uint16_t mod = event.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // AltGr (mode, or Ctrl+Alt) types characters; only a plain Alt makes Alt codes.
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0 && !ctrl;
  const bool repeat = event.repeat != 0;

  const bool shift = (mod & KMOD_SHIFT) != 0;
  // F11 toggles fullscreen; Shift+F11 still gives the PC's F11 key.
  if ((alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) || (key == SDLK_F11 && !ctrl && !alt && !shift)) {
    if (!repeat) ToggleFullscreen();
    dropNextText = true;
    return;
  }
  if (ctrl && (mod & KMOD_ALT) == 0) {
    switch (key) {
      case SDLK_F5: if (!repeat) WriteScreenshot(); return;
      case SDLK_F7: if (!repeat) ToggleRecording(); return;
      case SDLK_F10: releasedByUser = true; return;
      case SDLK_F11: if (!repeat) Slower(); return;
      case SDLK_F12: if (!repeat) Faster(); return;
      default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) {
      Key(*pc::CtrlLetter(static_cast<char>(key)));
      dropNextText = true;
      return;
    }
  }
  if (alt && key >= SDLK_a && key <= SDLK_z) {
    Key(*pc::AltLetter(static_cast<char>(key)));
    dropNextText = true;
    return;
  }
  // Space types through text input like the other characters.
  if (const std::optional<pc::KeyCode> named = NamedKeyOf(key); named && named->character != ' ') {
    Key(*named);
    dropNextText = true;
  }
}

void OnText(const char* text) {
  if (dropNextText) {
    dropNextText = false;
    return;
  }
  // Printable ASCII only: the PC's programs know no other characters.
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte >= 32 && byte <= 126) Key(byte, 0);
  }
}

// ---- Events --------------------------------------------------------------------------------------

void Dispatch(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      rt::Halt(0);
    case SDL_KEYDOWN:
      OnKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      OnText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (captured) {
        RelativeMotion(event.motion.xrel, event.motion.yrel);
      } else {
        PointerAt(event.motion.x, event.motion.y);
      }
      inputArrived = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
      const int which = event.button.button == SDL_BUTTON_LEFT ? 0 : 1;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (down && releasedByUser && pc::MouseHandlerInstalled()) {
        releasedByUser = false;  // this click only takes the mouse back
        swallowButton[which] = true;
        break;
      }
      if (!down && swallowButton[which]) {
        swallowButton[which] = false;
        break;
      }
      if (!captured) PointerAt(event.button.x, event.button.y);
      SetButton(which, down);
      inputArrived = true;
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          rt::Halt(0);
        case SDL_WINDOWEVENT_FOCUS_LOST:
          releasedByUser = true;
          SetButton(0, false);  // the release would go to another window
          SetButton(1, false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          layoutStale = true;
          mustPresent = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          if (cursorHidden && !captured) {
            SDL_ShowCursor(SDL_ENABLE);
            cursorHidden = false;
          }
          break;
        default:
          mustPresent = true;  // exposed, shown, restored: draw again
          break;
      }
      break;
    default:
      return;
  }
  lastActivity = Now();
}

void StopIfAsked() {
  if (stopRequested != 0) rt::Halt(0);
}

void PumpEvents(uint64_t now) {
  nextPump = now + pumpInterval;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Dispatch(event);
  UpdateCapture();
}

// Waits up to `milliseconds` for one event and takes it with any others waiting.
void WaitForEvents(int milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::max(milliseconds, 1)) != 0) Dispatch(event);
  PumpEvents(Now());
}

// Sleeps about `ticks`, waking early for events.
void Sleep(uint64_t ticks) {
  const double left = static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
  if (left >= 0.002) {
    WaitForEvents(static_cast<int>(left * 1000.0) - 1);
  } else {
    const timespec rest{0, static_cast<long>(left * 1e9)};
    nanosleep(&rest, nullptr);
  }
}

// Sleeps until `deadline`, taking events meanwhile. The program does not run in between, so what
// it drew is presented once, when the display's rate allows; after that only what the window
// asks for (exposed, resized).
void WaitUntil(uint64_t deadline) {
  bool pending = true;
  for (;;) {
    StopIfAsked();
    const uint64_t now = Now();
    if (mustPresent || (pending && PresentDue(now, true))) {
      PresentIfChanged(now);
      pending = false;
    }
    if (now >= deadline) return;
    uint64_t wake = deadline;
    if (pending) wake = std::min(wake, lastPresent + presentInterval);
    Sleep(wake - now);
  }
}

// One step a key test at most `speed` a second. A step that ran late is not made up for.
void PaceStep(uint64_t now) {
  if (now < stepDeadline) {
    WaitUntil(stepDeadline);
  } else if (now - stepDeadline > ticksPerSecond / 10) {
    stepDeadline = now;
  }
  stepDeadline += ticksPerSecond / static_cast<uint64_t>(speed);
}

// ---- The backend -------------------------------------------------------------------------------

class WindowBackend final : public Backend {
 public:
  void Poll(PollKind kind) override {
    StopIfAsked();
    uint64_t now = Now();
    if (now >= nextPump) {
      PumpEvents(now);
      now = Now();
    }
    // A step that will wait for its time anyway pays for presenting out of that wait.
    const bool paced = kind == PollKind::KeyTest && speed != 0;
    if (PresentDue(now, paced && stepDeadline > now + presentCost)) {
      PresentIfChanged(now);
      now = Now();
    }
    if (paced) {
      PaceStep(now);
      now = Now();
    }
    // A script given with the window plays as headless; when it has run out the user goes on.
    if (platform::Script* script = platform::RunScript(); script != nullptr && kind != PollKind::Delay) {
      script->CountPoll(kind);
    }
    // Nothing moved on screen and no input for a while: the program waits, so let it sleep.
    if (now > lastActivity + idleAfter && !inputArrived) {
      if (ScreenChanged()) {
        lastActivity = now;  // drawing, only not presented yet
      } else {
        WaitForEvents(kIdleWaitMilliseconds);
      }
    }
    inputArrived = false;
  }

  void WaitForKey() override {
    inputArrived = false;
    if (platform::CountKeyTestOfEmptyRead()) return;
    bool pending = true;  // as in WaitUntil
    while (!inputArrived) {
      StopIfAsked();
      const uint64_t now = Now();
      if (mustPresent || (pending && PresentDue(now, true))) {
        PresentIfChanged(now);
        pending = false;
      }
      WaitForEvents(pending ? 1 : 50);
    }
  }

  void Delay(uint32_t milliseconds) override {
    const uint64_t now = Now();
    WaitUntil(now + static_cast<uint64_t>(milliseconds) * ticksPerSecond / 1000u);
    PumpEvents(Now());
  }

  void ModeChanged() override { mustPresent = true; }

  void EventMouseChanged(bool) override { UpdateCapture(); }

  void Shutdown() override {
    recorder::Stop(Now());
    if (window == nullptr) return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window, 0);
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
  }
};

WindowBackend backend;

bool Fail(std::string* error, const char* what) {
  if (error != nullptr) *error = what;
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  renderer = nullptr;
  window = nullptr;
  SDL_Quit();
  return false;
}

constexpr const char* kNoDisplay = "cannot open a window (no display): run with --headless";

bool HasEnvironment(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0';
}

int AutomaticScale() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  const int fitW = usable.w / pc::kScreenWidth;
  const int fitH = (usable.h - kTitleBarAllowance) / ShownHeightUnits();
  return std::max(1, std::min(fitW, fitH));
}

bool Open(const platform::Options& options, std::string* error) {
  squarePixels = options.squarePixels;
  speed = options.speed;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Only a real display: without one SDL would fall back to an invisible driver (unless the user
  // names a driver in SDL_VIDEODRIVER, which wins over this hint).
  const bool x11 = HasEnvironment("DISPLAY");
  const bool wayland = HasEnvironment("WAYLAND_DISPLAY");
  if (!x11 && !wayland && !HasEnvironment("SDL_VIDEODRIVER")) return Fail(error, kNoDisplay);
  if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail(error, kNoDisplay);

  const int scale = options.scale > 0 ? options.scale : AutomaticScale();
  // Hidden until the renderer is there: making one may recreate the window.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow(platform::ProgramName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            pc::kScreenWidth * scale, ShownHeightUnits() * scale, flags);
  if (window == nullptr) return Fail(error, kNoDisplay);
  SDL_SetWindowMinimumSize(window, pc::kScreenWidth / 2, ShownHeightUnits() / 2);
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) return Fail(error, "cannot open a window (no renderer): run with --headless");
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth,
                              pc::kScreenHeight);
  if (texture == nullptr) return Fail(error, "cannot open a window (no texture): run with --headless");
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_ShowWindow(window);

  ticksPerSecond = SDL_GetPerformanceFrequency();
  SDL_DisplayMode mode;
  int refresh = 60;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 && mode.refresh_rate > 0) {
    refresh = mode.refresh_rate;
  }
  presentInterval = ticksPerSecond / static_cast<uint64_t>(refresh);
  pumpInterval = Ticks(kPumpIntervalSeconds);
  idleAfter = Ticks(kIdleAfterSeconds);
  const uint64_t now = Now();
  lastPresent = nextPump = stepDeadline = lastActivity = busyPresentAt = now;
  presentCost = 0;
  shownGraphics = false;
  mustPresent = layoutStale = true;
  colourOfValid = false;
  captured = releasedByUser = cursorHidden = dropNextText = inputArrived = false;
  swallowButton[0] = swallowButton[1] = buttonDown[0] = buttonDown[1] = false;
  mickeyRestX = mickeyRestY = 0.0;
  shotNumber = 0;
  recordSettings = recorder::SettingsFor(options, ticksPerSecond, recorder::kMostFramesPerSecond, true);
  if (!options.recordPath.empty()) recorder::Start(options.recordPath, recordSettings);
  UpdateTitle();
  SDL_StartTextInput();

  stopRequested = 0;
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no restart: a blocking wait returns and sees the flag
  sigaction(SIGINT, &stop, &previousInt);
  sigaction(SIGTERM, &stop, &previousTerm);
  return true;
}

}  // namespace

Backend* CreateWindowBackend(const platform::Options& options, std::string* error) {
  if (window != nullptr) backend.Shutdown();
  if (!Open(options, error)) return nullptr;
  return &backend;
}

void PresentWindowNow() {
  if (window == nullptr) return;
  mustPresent = true;
  shownGraphics = !pc::InGraphicsMode();  // counts as a change: convert and upload again
  PresentIfChanged(Now());
}

}  // namespace host
