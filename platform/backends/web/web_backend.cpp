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
#include <memory>
#include <optional>
#include <utility>

#include "backends.h"
#include "dom_keys.h"
#include "host.h"
#include "idle.h"
#include "machine_internal.h"
#include "options.h"
#include "pc.h"
#include "pointer_feed.h"
#include "poll_policy.h"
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
// The page's clock is a call out of WebAssembly, as long as a short step's drawing: a poll that
// keeps no pace reads it only every few polls, as many as come in about this time.
constexpr double kClockReadEveryMs = 0.05;
constexpr uint32_t kMostPollsAClockRead = 64;
constexpr double kUntilInput = std::numeric_limits<double>::infinity();

// The page's clock (performance.now(), in milliseconds) in nanoseconds: the pacer's and the idle
// watch's unit.
constexpr uint64_t kTicksPerSecond = 1000000000;
constexpr uint64_t Ticks(double ms) { return static_cast<uint64_t>(ms * 1e6); }
constexpr double Milliseconds(uint64_t ticks) { return static_cast<double>(ticks) / 1e6; }
uint64_t Now() { return Ticks(emscripten_get_now()); }

// All the page's backend keeps, made anew at each start.
struct PageHost {
  StepPacer pacer;
  IdleWatch idle;
  uint64_t nextYield = 0;
  uint64_t lastRead = 0;  // the clock at its last reading
  uint32_t pollsAClockRead = 1;
  uint32_t pollsToClockRead = 0;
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
};

// ---- Presenting ---------------------------------------------------------------------------------

bool ScreenChanged(const PageHost& p) {
  const bool graphics = pc::InGraphicsMode();
  if (graphics != p.shownGraphics) return true;
  return graphics && (std::memcmp(p.shownRegisters, pc::ColourRegisters(), sizeof p.shownRegisters) != 0 ||
                      std::memcmp(p.shownPicture, pc::Picture(), sizeof p.shownPicture) != 0);
}

void Convert(PageHost& p) {
  ColoursOfRegisters(p.shownRegisters, p.colourOf, PackRgbaBytes);
  if (!p.shownGraphics) {
    std::fill(std::begin(p.rgba), std::end(p.rgba), 0xFF000000u);  // text mode shows black
    return;
  }
  PictureThroughColours(p.shownPicture, pc::kScreenWidth, pc::kScreenHeight, p.colourOf,
                        reinterpret_cast<uint8_t*>(p.rgba),
                        pc::kScreenWidth * static_cast<ptrdiff_t>(sizeof p.rgba[0]));
}

// ---- The clock ---------------------------------------------------------------------------------

uint64_t ReadClock(PageHost& p) { return p.lastRead = Now(); }

// The clock at a poll: read when `mustRead`, else the last reading until a few polls have gone,
// their number set so that the readings come about kClockReadEveryMs apart.
uint64_t PollClock(PageHost& p, bool mustRead) {
  if (!mustRead && p.pollsToClockRead > 0) {
    --p.pollsToClockRead;
    return p.lastRead;
  }
  const uint64_t before = p.lastRead;
  const uint64_t now = ReadClock(p);
  const uint64_t span = std::max<uint64_t>(now - before, 1);
  const uint64_t polls = p.pollsAClockRead * Ticks(kClockReadEveryMs) / span;
  p.pollsAClockRead = static_cast<uint32_t>(std::clamp<uint64_t>(polls, 1, kMostPollsAClockRead));
  p.pollsToClockRead = p.pollsAClockRead - 1;
  return now;
}

// ---- Input ---------------------------------------------------------------------------------------

// The page's pointer at picture pixel (x, y). A polled program's pointer moved with a button
// down, or while places still wait to be fed, goes through the stroke feed, as in the window.
void MoveTo(PageHost& p, int x, int y) {
  if (p.pointer.Stroking(!pc::MouseHandlerInstalled())) {
    p.pointer.StrokeTo(x, y);
  } else {
    PointerMoveTo(x, y);
  }
}

void TakeInput(PageHost& p) {
  int32_t fields[4];
  char key[32];
  char code[32];
  if (p.meetAt) {
    PointerMoveTo(p.meetAt->first, p.meetAt->second);
    p.meetAt.reset();
    p.inputArrived = true;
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
        MoveTo(p, fields[1], fields[2]);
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
        p.meetAt = {fields[1], fields[2]};
        p.inputArrived = true;
        p.idle.Activity(Now());
        return;
      case kButton:
        p.pointer.Button(fields[1] == 0 ? 0 : 1, fields[2] != 0);
        break;
      case kSpeed:
        if ((fields[1] == kSlower && p.pacer.Slower(Now())) || (fields[1] == kFaster && p.pacer.Faster(Now()))) {
          JsSpeedChanged(p.pacer.Speed());
        }
        if (fields[1] == kSetSpeed && fields[2] >= 0 && fields[2] <= kHighestSpeed) {
          p.pacer.SetSpeed(fields[2], Now());
          JsSpeedChanged(p.pacer.Speed());
        }
        break;
      default:
        continue;
    }
    p.inputArrived = true;
    p.idle.Activity(Now());
  }
}

// The browser may resume the program later than it asked (a page busy with other work, a hidden
// tab). It drew nothing meanwhile only because it could not run: that time is not its quiet, or
// a running program would be taken for a waiting one and put to sleep until input.
void NotQuietWhileHeldBack(PageHost& p, uint64_t from, uint64_t asked) {
  const uint64_t suspended = Now() - from;
  if (suspended > asked) p.idle.Postpone(suspended - asked);
}

// Lets the browser run (draw, take input), then takes what arrived.
void Yield(PageHost& p) {
  const uint64_t from = Now();
  JsYield();
  NotQuietWhileHeldBack(p, from, 0);
  p.nextYield = ReadClock(p) + Ticks(kYieldIntervalMs);
  TakeInput(p);
}

void Sleep(PageHost& p, double ms, bool wakeOnInput) {
  const uint64_t from = Now();
  if (ms > 0.0) JsSleep(ms, wakeOnInput ? 1 : 0);
  if (ms != kUntilInput) NotQuietWhileHeldBack(p, from, Ticks(std::max(ms, 0.0)));
  p.nextYield = ReadClock(p) + Ticks(kYieldIntervalMs);
  TakeInput(p);
}

class WebBackend final : public Backend {
 public:
  void Start(const platform::Options& options) {
    p_ = std::make_unique<PageHost>();
    PageHost& p = *p_;
    const uint64_t now = Now();
    p.pacer.Start(options.speed, kTicksPerSecond, now);
    p.idle.Start(now, Ticks(kIdleAfterMs));
    p.nextYield = now;
    p.lastRead = now;
    JsSpeedChanged(p.pacer.Speed());
  }
  PageHost& Page() { return *p_; }

  void Poll(PollKind kind) override {
    PageHost& p = *p_;
    p.pointer.PollBegins();
    // The clock is asked at most once a poll unless the program slept or yielded.
    const Pacing pacing = PacingAt(kind, p.pacer.Limited(), p.pointer.Pending());
    uint64_t now = PollClock(p, pacing != Pacing::kNone);
    switch (pacing) {
      case Pacing::kNone:
        break;
      case Pacing::kKept:
        if (p.pacer.Pace(now, [&](uint64_t deadline) { Sleep(p, Milliseconds(deadline - now), false); }))
          now = p.lastRead;
        break;
      case Pacing::kLetThrough:
        p.pacer.Unpaced(now);
        break;
    }
    // Also a paced program whose steps take longer than their time lets the browser run.
    if (now >= p.nextYield) {
      Yield(p);
      now = p.lastRead;
    }
    if (kind == PollKind::MouseRead && p.pointer.AtRead()) p.inputArrived = true;
    const RestFacts facts{ScriptPlays(), rt::internal::KeyWaiting(), p.pointer.Pending(), p.inputArrived};
    if (RestAt(kPageRest, p.idle, p.pacer, kTicksPerSecond, now, facts, [&] { return ScreenChanged(p); }) ==
        Rest::kUntilInput) {
      Sleep(p, kUntilInput, true);
    }
    p.inputArrived = false;
    p.pointer.PollEnds(kind);
  }

  void WaitForKey() override {
    PageHost& p = *p_;
    p.inputArrived = false;
    const bool playing = ScriptPlays();
    if (platform::ScriptTypedKeyAtEmptyRead()) return;
    // While a script plays every look counts, as on the headless machine; then the user types.
    if (playing) {
      Yield(p);
      return;
    }
    while (!p.inputArrived) Sleep(p, kUntilInput, true);
  }

  void Delay(uint32_t milliseconds) override { Sleep(*p_, milliseconds, false); }

  void ModeChanged() override { p_->mustPresent = true; }

  void EventMouseChanged(bool active) override { JsEventMouse(active ? 1 : 0); }

  // Nothing else to restore: the page learns the end and its status from the runtime's exit and
  // shows the last picture.
  void Shutdown() override { StopRecording(); }

 private:
  // The page may ask for a picture before the program has started the backend (a run that ends
  // at its options): it shows black then.
  std::unique_ptr<PageHost> p_ = std::make_unique<PageHost>();
};

// Never destroyed: the page shows the last picture after the program's exit has run the
// destructors (the runtime exits, then tells the page).
[[clang::no_destroy]] WebBackend backend;

}  // namespace

Backend* CreateWebBackend(const platform::Options& options) {
  backend.Start(options);
  return &backend;
}

}  // namespace host

// Called by the page once an animation frame, and once when the program has ended: the RGBA
// picture when it changed since the last call (or the canvas needs drawing), else null. After a
// key the screen the key's handling left, which the canvas then holds until the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* WebPresent() {
  using namespace host;
  PageHost& p = backend.Page();
  const ScreenToShow screen = TakeScreenToShow();
  const bool changed = screen.afterKey || ScreenChanged(p);
  if (!changed && !p.mustPresent) return nullptr;
  p.shownGraphics = screen.graphics;
  if (p.shownGraphics) {
    std::memcpy(p.shownRegisters, screen.registers, sizeof p.shownRegisters);
    std::memcpy(p.shownPicture, screen.picture, sizeof p.shownPicture);
  }
  if (changed) {
    p.idle.Activity(Now());
    // The screen after a key is recorded as the window records it: on a grid moment of its own.
    RecordPresented(p.shownPicture, p.shownGraphics ? p.shownRegisters : nullptr, screen.afterKey);
  }
  p.mustPresent = false;
  Convert(p);
  return p.rgba;
}
