// The headless machine: no window, virtual time, input from the script. Without a script of its
// own (the in-process test machine) its polls never end the run; tests feed input through host.h.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "backends.h"
#include "headless_backend.h"
#include "options.h"
#include "poll_policy.h"
#include "record_settings.h"
#include "recorder.h"
#include "runtime.h"
#include "script.h"
#include "stop_signals.h"

namespace host {
namespace {

// The recording's virtual clock counts a step (key test) as 1000 ticks, a millisecond as pace
// ticks, pace being the recording's steps a second.
constexpr uint64_t kStepTicks = 1000;

// All a headless run keeps, made anew at each start.
struct HeadlessHost {
  platform::Script* script = nullptr;  // none on the in-process test machine
  uint64_t virtualTicks = 0;
  uint64_t recordPace = platform::kDefaultSpeed;
};

class HeadlessBackend final : public Backend {
 public:
  // A run that plays `script` (nullptr: the test machine, whose polls never end the run).
  void Start(platform::Script* script) { h_ = std::make_unique<HeadlessHost>(HeadlessHost{.script = script}); }

  // Without a script of its own the run plays an empty one: it ends as soon as it waits for input
  // (status 3 and the reason).
  platform::Script* EmptyScript() { return &empty_; }

  void Poll(PollKind kind) override {
    if (h_->script == nullptr || kind == PollKind::Delay) {
      return;
    }
    if (kind == PollKind::KeyTest) {
      Record(kStepTicks);
    }
    EndIfStuck();
    // The script counts this poll next, where every poll point counts it.
  }

  void WaitForKey() override {
    if (h_->script == nullptr) {
      std::fprintf(stderr, "%s: ReadKey: no key waiting on the test machine (feed one with host::KeyStroke)\n",
                   platform::ProgramName());
      rt::Halt(1);
    }
    // Each look at the empty queue is a key test for the script's wait.
    Record(kStepTicks);
    EndIfStuck();
    h_->script->CountPoll(PollKind::KeyTest);
  }

  void Delay(uint32_t milliseconds) override { Record(uint64_t{milliseconds} * h_->recordPace); }

  void StartRecording(const platform::Options& options) {
    HeadlessHost& h = *h_;
    h.recordPace = static_cast<uint64_t>(options.speed > 0 ? options.speed : platform::kDefaultSpeed);
    if (options.recordPath.empty()) return;
    CatchStopSignals(true);  // before the file exists: from then on a signal leaves it whole
    if (!recorder::Start(options.recordPath, RecordSettingsFor(options, h.recordPace * kStepTicks,
                                                               recorder::kHeadlessFramesPerSecond, false))) {
      rt::Halt(1);
    }
  }

  // For soak runs: with LATTICE_REPORT_BLOCKS set, what the program still holds when it ends.
  void Shutdown() override {
    if (h_->script != nullptr && std::getenv("LATTICE_REPORT_BLOCKS") != nullptr) {
      std::fprintf(stderr, "%s: memory blocks held at the end: %zu (%zu bytes)\n", platform::ProgramName(),
                   rt::BlocksHeld(), rt::BytesHeld());
    }
    if (!recorder::Stop(h_->virtualTicks)) rt::Halt(1);  // a second way out: ends at once
  }

 private:
  // Every headless run ends: when the script has run out, or cannot be played on, the run stops
  // with status 3 and says why.
  void EndIfStuck() {
    const platform::Script& script = *h_->script;
    if (!script.MayBeStuck()) {
      return;
    }
    std::string why = script.RanOutMessage(rt::internal::KeyWaiting());
    if (why.empty()) {
      why = script.StallMessage();
    }
    if (!why.empty()) {
      std::fprintf(stderr, "%s: %s\n", platform::ProgramName(), why.c_str());
      rt::Halt(3);
    }
  }

  // The screen now is shown for `ticks` of virtual time; after a key, the screen the key's
  // handling left (on a grid moment of its own however short the step). Text mode records black.
  void Record(uint64_t ticks) {
    if (recorder::Recording()) {
      if (const int signal = CaughtStopSignal(); signal != 0) rt::Halt(128 + signal);
    }
    HeadlessHost& h = *h_;
    const ScreenToShow screen = TakeScreenToShow();
    const recorder::Change change =
        recorder::Show(h.virtualTicks, h.virtualTicks + ticks, screen.graphics ? screen.picture : nullptr,
                       screen.graphics ? screen.registers : nullptr, screen.afterKey);
    if (change == recorder::Change::kFailed) rt::Halt(1);
    // Stopped by itself (the size cap): signals end the run as before it recorded.
    if (change == recorder::Change::kEnded) ReleaseStopSignals();
    h.virtualTicks += ticks;
  }

  std::unique_ptr<HeadlessHost> h_ = std::make_unique<HeadlessHost>();
  platform::Script empty_;  // never started, always ended
};

HeadlessBackend backend;

}  // namespace

Backend* CreateHeadlessBackend(const platform::Options& options) {
  if (platform::RunScript() == nullptr) platform::SetRunScript(backend.EmptyScript());
  backend.Start(platform::RunScript());
  backend.StartRecording(options);
  return &backend;
}

Backend* TestMachineBackend() {
  backend.Start(nullptr);
  return &backend;
}

}  // namespace host
