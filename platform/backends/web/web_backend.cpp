// web_backend.cpp - the emulated PC in a web page (WebAssembly): the page's canvas shows the
// picture through the colour registers, DOM keys and pointer events become the PC's keystrokes
// and mouse, the steps are paced. The page's script (web/page/lattice.js) is the other half.
//
// The program keeps its own loop: at its poll points this backend takes the page's input and,
// every few milliseconds, yields to the browser (ASYNCIFY), which then draws, runs the page and
// queues input. The picture is presented from the page's animation frames, at the display's
// rate at most: the page calls WebPresent while the program is suspended.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "backends.h"
#include "dom_keys.h"
#include "host.h"
#include "idle.h"
#include "pc.h"
#include "pointer_feed.h"
#include "machine_internal.h"
#include "options.h"
#include "register_colours.h"
#include "runtime.h"
#include "script.h"
#include "step_pacer.h"
#include "web_exports.h"

// ---- The page's side ----------------------------------------------------------------------------

// Lets the browser run: a message to itself, so that neither timers' clamping nor animation
// frames hold the program back.
// The JavaScript inside these macros is not C++: clang-format must leave it alone.
// clang-format off
EM_ASYNC_JS(void, JsYield, (), { await Module.lattice.yieldToBrowser(); });
// Sleeps `ms` milliseconds (infinity: until input), or less when `wakeOnInput` and input arrives.
EM_ASYNC_JS(void, JsSleep, (double ms, int wakeOnInput), { await Module.lattice.sleep(ms, wakeOnInput !== 0); });
// The next input of the page's queue into `fields` (kind, a, b, c) and, for a key, its DOM key and
// code values into `key` and `code`. Returns 0 when the queue is empty.
EM_JS(int, JsTakeInput, (int32_t* fields, char* key, char* code, int textSize), {
  const input = Module.lattice.takeInput();
  if (!input) return 0;
  HEAP32[(fields >> 2) + 0] = input.kind;
  HEAP32[(fields >> 2) + 1] = input.a | 0;
  HEAP32[(fields >> 2) + 2] = input.b | 0;
  HEAP32[(fields >> 2) + 3] = input.c | 0;
  stringToUTF8(input.key || "", key, textSize);
  stringToUTF8(input.code || "", code, textSize);
  return 1;
});
EM_JS(void, JsSpeedChanged, (int stepsPerSecond), { Module.lattice.speedChanged(stepsPerSecond); });
EM_JS(void, JsEventMouse, (int active), { Module.lattice.eventMouseChanged(active !== 0); });
// clang-format on

namespace host {
namespace {

// Input kinds as the page queues them.
enum InputKind : int32_t { kKey = 1, kMoveTo = 2, kMotion = 3, kButton = 4, kSpeed = 5, kMeetAt = 6 };
enum SpeedRequest : int32_t { kSlower = 1, kFaster = 2, kSetSpeed = 3 };  // kSetSpeed: b steps a second, 0 no limit
// Key modifiers (field a of a key).
constexpr int32_t kCtrl = 1, kAlt = 2;

constexpr double kYieldIntervalMs = 4.0;  // a busy program lets the browser run this often
constexpr double kIdleAfterMs = 50.0;     // quiet this long: polls sleep until input
constexpr double kUntilInput = std::numeric_limits<double>::infinity();

StepPacer pacer;
IdleWatch idle;
uint64_t nextYield = 0;
bool inputArrived = false;
PointerFeed pointer;  // presses held until seen; a polled program's strokes every pixel of the way
std::optional<std::pair<int32_t, int32_t>> meetAt;  // the second half of a meeting, for the next poll

// What the canvas shows, and the same as RGBA bytes for the page's ImageData.
uint8_t shownPicture[pc::kPictureBytes];
uint8_t shownRegisters[pc::kPaletteBytes];
bool shownGraphics = false;
bool mustPresent = true;
uint32_t rgba[pc::kPictureBytes];
uint32_t colourOf[256];

// The page's clock (performance.now(), in milliseconds) in nanoseconds: the pacer's and the idle
// watch's unit.
constexpr uint64_t kTicksPerSecond = 1000000000;
constexpr uint64_t Ticks(double ms) { return static_cast<uint64_t>(ms * 1e6); }
constexpr double Milliseconds(uint64_t ticks) { return static_cast<double>(ticks) / 1e6; }
uint64_t Now() { return Ticks(emscripten_get_now()); }

// ---- Presenting ---------------------------------------------------------------------------------

bool ScreenChanged() {
  const bool graphics = pc::InGraphicsMode();
  if (graphics != shownGraphics) return true;
  return graphics && (std::memcmp(shownRegisters, pc::ColourRegisters(), sizeof shownRegisters) != 0 ||
                      std::memcmp(shownPicture, pc::Picture(), sizeof shownPicture) != 0);
}

void Convert() {
  ColoursOfRegisters(shownRegisters, colourOf, PackRgbaBytes);
  if (!shownGraphics) {
    std::fill(std::begin(rgba), std::end(rgba), 0xFF000000u);  // text mode shows black
    return;
  }
  PictureThroughColours(shownPicture, pc::kScreenWidth, pc::kScreenHeight, colourOf, reinterpret_cast<uint8_t*>(rgba),
                        pc::kScreenWidth * static_cast<ptrdiff_t>(sizeof rgba[0]));
}

// ---- Input ---------------------------------------------------------------------------------------

// The page's pointer at picture pixel (x, y). A polled program's pointer moved with a button
// down, or while places still wait to be fed, goes through the stroke feed, as in the window.
void MoveTo(int x, int y) {
  if (pointer.Stroking(!pc::MouseHandlerInstalled())) {
    pointer.StrokeTo(x, y);
  } else {
    PointerMoveTo(x, y);
  }
}

void TakeInput() {
  int32_t fields[4];
  char key[32];
  char code[32];
  if (meetAt) {
    PointerMoveTo(meetAt->first, meetAt->second);
    meetAt.reset();
    inputArrived = true;
  }
  while (JsTakeInput(fields, key, code, sizeof key) != 0) {
    switch (fields[0]) {
      case kKey:
        if (const std::optional<pc::KeyCode> pcKey =
                PcKeyOfDomKey(key, code, (fields[1] & kCtrl) != 0, (fields[1] & kAlt) != 0)) {
          KeyStroke(pcKey->character, pcKey->scanCode);
        }
        break;
      case kMoveTo:
        MoveTo(fields[1], fields[2]);
        break;
      case kMotion:
        PointerMickeys(fields[1], fields[2]);
        break;
      case kMeetAt:
        // The event mouse's pointer knows only motion: pushed into the top-left corner, where it
        // stops, then moved to (x, y), it stands where the page's pointer is. The move comes at
        // the next poll, with what followed it: the handler sees the two motions apart (the
        // driver sums motion waiting for it), and a session's script replays them so.
        PointerMickeys(-8 * pc::kScreenWidth, -8 * pc::kScreenHeight);
        meetAt = {fields[1], fields[2]};
        inputArrived = true;
        idle.Activity(Now());
        return;
      case kButton:
        pointer.Button(fields[1] == 0 ? 0 : 1, fields[2] != 0);
        break;
      case kSpeed:
        if ((fields[1] == kSlower && pacer.Slower(Now())) || (fields[1] == kFaster && pacer.Faster(Now()))) {
          JsSpeedChanged(pacer.Speed());
        }
        if (fields[1] == kSetSpeed && fields[2] >= 0 && fields[2] <= kHighestSpeed) {
          pacer.SetSpeed(fields[2], Now());
          JsSpeedChanged(pacer.Speed());
        }
        break;
      default:
        continue;
    }
    inputArrived = true;
    idle.Activity(Now());
  }
}

// The browser may resume the program later than it asked (a page busy with other work, a hidden
// tab). It drew nothing meanwhile only because it could not run: that time is not its quiet, or
// a running program would be taken for a waiting one and put to sleep until input.
void NotQuietWhileHeldBack(uint64_t from, uint64_t asked) {
  const uint64_t suspended = Now() - from;
  if (suspended > asked) idle.Postpone(suspended - asked);
}

// Lets the browser run (draw, take input), then takes what arrived.
void Yield() {
  const uint64_t from = Now();
  JsYield();
  NotQuietWhileHeldBack(from, 0);
  nextYield = Now() + Ticks(kYieldIntervalMs);
  TakeInput();
}

void Sleep(double ms, bool wakeOnInput) {
  const uint64_t from = Now();
  if (ms > 0.0) JsSleep(ms, wakeOnInput ? 1 : 0);
  if (ms != kUntilInput) NotQuietWhileHeldBack(from, Ticks(std::max(ms, 0.0)));
  nextYield = Now() + Ticks(kYieldIntervalMs);
  TakeInput();
}

class WebBackend final : public Backend {
 public:
  void Poll(PollKind kind) override {
    pointer.PollBegins();
    // The clock is asked once a poll unless the program slept or yielded.
    uint64_t now = Now();
    // A stroke's places are fed as fast as the program reads them, so it keeps up with the hand.
    if (kind == PollKind::KeyTest && pacer.Limited()) {
      if (pointer.Pending()) {
        pacer.Unpaced(now);
      } else if (pacer.Pace(now, [&](uint64_t deadline) { Sleep(Milliseconds(deadline - now), false); })) {
        now = Now();
      }
    }
    // Also a paced program whose steps take longer than their time lets the browser run.
    if (now >= nextYield) {
      Yield();
      now = Now();
    }
    if (kind == PollKind::MouseRead && pointer.AtRead()) inputArrived = true;
    // Nothing moved on screen and no input for a while: the program waits, so let it sleep until
    // input (not while a script plays: its polls come as fast as the program makes them; not with
    // a key queued: it reads that next).
    // A paced program shows a new picture once a step, so it is quiet for two of its steps more.
    const uint64_t slack = pacer.Limited() ? 2 * kTicksPerSecond / static_cast<uint64_t>(pacer.Speed()) : 0;
    if (!ScriptPlays() && !rt::internal::KeyWaiting() && !pointer.Pending() &&
        idle.MaySleep(now - std::min(now, slack), inputArrived, ScreenChanged)) {
      Sleep(kUntilInput, true);
    }
    inputArrived = false;
    pointer.PollEnds(kind);
  }

  void WaitForKey() override {
    inputArrived = false;
    const bool playing = ScriptPlays();
    if (platform::ScriptTypedKeyAtEmptyRead()) return;
    // While a script plays every look counts, as on the headless machine; then the user types.
    if (playing) {
      Yield();
      return;
    }
    while (!inputArrived) Sleep(kUntilInput, true);
  }

  void Delay(uint32_t milliseconds) override { Sleep(milliseconds, false); }

  void ModeChanged() override { mustPresent = true; }

  void EventMouseChanged(bool active) override { JsEventMouse(active ? 1 : 0); }

  // Nothing else to restore: the page learns the end and its status from the runtime's exit and
  // shows the last picture.
  void Shutdown() override { StopRecording(); }
};

WebBackend backend;

}  // namespace

Backend* CreateWebBackend(const platform::Options& options) {
  const uint64_t now = Now();
  pacer.Start(options.speed, kTicksPerSecond, now);
  idle.Start(now, Ticks(kIdleAfterMs));
  nextYield = now;
  inputArrived = false;
  pointer = PointerFeed{};
  meetAt.reset();
  shownGraphics = false;
  mustPresent = true;
  JsSpeedChanged(pacer.Speed());
  return &backend;
}

}  // namespace host

// Called by the page once an animation frame, and once when the program has ended: the RGBA
// picture when it changed since the last call (or the canvas needs drawing), else null. After a
// key the screen the key's handling left, which the canvas then holds until the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* WebPresent() {
  using namespace host;
  const pc::internal::ScreenCopy* afterKey = pc::internal::TakeScreenAfterKey();
  const bool changed = afterKey != nullptr || ScreenChanged();
  if (!changed && !mustPresent) return nullptr;
  shownGraphics = pc::InGraphicsMode();
  if (shownGraphics) {
    const uint8_t* picture = afterKey != nullptr ? afterKey->picture : pc::Picture();
    const uint8_t* registers = afterKey != nullptr ? afterKey->registers : pc::ColourRegisters();
    std::memcpy(shownRegisters, registers, sizeof shownRegisters);
    std::memcpy(shownPicture, picture, sizeof shownPicture);
  }
  if (changed) {
    idle.Activity(Now());
    // The screen after a key is recorded as the window records it: on a grid moment of its own.
    RecordPresented(shownPicture, shownGraphics ? shownRegisters : nullptr, afterKey != nullptr);
  }
  mustPresent = false;
  Convert();
  return rgba;
}
