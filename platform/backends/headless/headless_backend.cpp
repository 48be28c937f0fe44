// The headless machine: no window, virtual time, input from the script. Without a script of its
// own (the in-process test machine) its polls never end the run; tests feed input through host.h.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends.h"
#include "headless_backend.h"
#include "machine_internal.h"
#include "options.h"
#include "record_settings.h"
#include "recorder.h"
#include "runtime.h"
#include "script.h"
#include "stop_signals.h"

namespace host {
namespace {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(platform::Script* script) : script_(script) {}

  void Poll(PollKind kind) override {
    if (script_ == nullptr || kind == PollKind::Delay) {
      return;
    }
    if (kind == PollKind::KeyTest) {
      Record(kStepTicks);
    }
    EndIfStuck();
    // The script counts this poll next, where every poll point counts it.
  }

  void WaitForKey() override {
    if (script_ == nullptr) {
      std::fputs("ReadKey: no key waiting on the test machine (feed one with host::KeyStroke)\n", stderr);
      rt::Halt(1);
    }
    // Each look at the empty queue is a key test for the script's wait.
    Record(kStepTicks);
    EndIfStuck();
    script_->CountPoll(PollKind::KeyTest);
  }

  void Delay(uint32_t milliseconds) override { Record(uint64_t{milliseconds} * recordPace_); }

  // ---- Recording: the virtual clock counts a step (key test) as 1000 ticks, a millisecond as
  // pace ticks, pace being the recording's steps a second.
  static constexpr uint64_t kStepTicks = 1000;

  void StartRecording(const platform::Options& options) {
    recordPace_ = static_cast<uint64_t>(options.speed > 0 ? options.speed : platform::kDefaultSpeed);
    if (options.recordPath.empty()) return;
    CatchStopSignals(true);  // before the file exists: from then on a signal leaves it whole
    if (!recorder::Start(options.recordPath, RecordSettingsFor(options, recordPace_ * kStepTicks,
                                                               recorder::kHeadlessFramesPerSecond, false))) {
      rt::Halt(1);
    }
  }

  // For soak runs: with LATTICE_REPORT_BLOCKS set, what the program still holds when it ends.
  void Shutdown() override {
    if (script_ != nullptr && std::getenv("LATTICE_REPORT_BLOCKS") != nullptr) {
      std::fprintf(stderr, "memory blocks held at the end: %zu (%zu bytes)\n", rt::BlocksHeld(), rt::BytesHeld());
    }
    if (!recorder::Stop(virtualTicks_)) rt::Halt(1);  // a second way out: ends at once
  }

 private:
  // Every headless run ends: when the script has run out, or cannot be played on, the run stops
  // with status 3 and says why.
  void EndIfStuck() {
    if (!script_->MayBeStuck()) {
      return;
    }
    std::string why = script_->RanOutMessage(rt::internal::KeyWaiting());
    if (why.empty()) {
      why = script_->StallMessage();
    }
    if (!why.empty()) {
      std::fprintf(stderr, "%s\n", why.c_str());
      rt::Halt(3);
    }
  }

  // The screen now is shown for `ticks` of virtual time; after a key, the screen the key's
  // handling left (recorded on a grid moment of its own however short the step).
  void Record(uint64_t ticks) {
    if (recorder::Recording()) {
      if (const int signal = CaughtStopSignal(); signal != 0) rt::Halt(128 + signal);
    }
    const pc::internal::ScreenCopy* afterKey = pc::internal::TakeScreenAfterKey();
    const recorder::Change change = afterKey != nullptr ? recorder::Show(virtualTicks_, virtualTicks_ + ticks,
                                                                         afterKey->picture, afterKey->registers, true)
                                                        : recorder::Show(virtualTicks_, virtualTicks_ + ticks);
    if (change == recorder::Change::kFailed) rt::Halt(1);
    // Stopped by itself (the size cap): signals end the run as before it recorded.
    if (change == recorder::Change::kEnded) ReleaseStopSignals();
    virtualTicks_ += ticks;
  }

  platform::Script* script_;
  uint64_t virtualTicks_ = 0;
  uint64_t recordPace_ = platform::kDefaultSpeed;
};

}  // namespace

Backend* CreateHeadlessBackend(const platform::Options& options) {
  // Without a script of its own the run plays an empty one: it ends as soon as it waits for input
  // (status 3 and the reason).
  static platform::Script empty;
  if (platform::RunScript() == nullptr) platform::SetRunScript(&empty);
  auto* backend = new HeadlessBackend(platform::RunScript());
  backend->StartRecording(options);
  return backend;
}

Backend* TestMachineBackend() {
  static HeadlessBackend testBackend(nullptr);
  return &testBackend;
}

}  // namespace host
