// The headless machine: no window, virtual time, input from the script. Without a script of its
// own (the in-process test machine) its polls never end the run; tests feed input through host.h.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends.h"
#include "pc.h"
#include "platform_internal.h"
#include "runtime.h"
#include "script.h"
#include "start.h"

namespace host {
namespace {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(platform::Script* script) : script_(script) {}

  void Poll(PollKind kind) override {
    if (script_ == nullptr || kind == PollKind::Delay) {
      return;
    }
    EndIfStuck();
    script_->CountPoll(kind);
  }

  void WaitForKey() override {
    if (script_ == nullptr) {
      std::fputs("ReadKey: no key waiting on the test machine (feed one with host::KeyStroke)\n", stderr);
      rt::Halt(1);
    }
    // Each look at the empty queue is a key test for the script's wait.
    EndIfStuck();
    script_->CountPoll(PollKind::KeyTest);
  }

  void Delay(uint32_t milliseconds) override { virtualMilliseconds_ += milliseconds; }

  // For soak runs: with LATTICE_REPORT_BLOCKS set, what the program still holds when it ends.
  void Shutdown() override {
    if (script_ != nullptr && std::getenv("LATTICE_REPORT_BLOCKS") != nullptr) {
      std::fprintf(stderr, "memory blocks held at the end: %zu (%zu bytes)\n", rt::BlocksHeld(), rt::BytesHeld());
    }
  }

 private:
  // Every headless run ends: when the script has run out, or cannot be played on, the run stops
  // with status 3 and says why.
  void EndIfStuck() {
    if (!script_->MayBeStuck()) {
      return;
    }
    std::string why = script_->RanOut(rt::internal::KeyWaiting());
    if (why.empty()) {
      why = script_->Stall();
    }
    if (!why.empty()) {
      std::fprintf(stderr, "%s\n", why.c_str());
      rt::Halt(3);
    }
  }

  platform::Script* script_;
  uint64_t virtualMilliseconds_ = 0;
};

}  // namespace

Backend* CreateHeadlessBackend(const platform::Options& /*options*/) {
  static platform::Script empty;
  platform::Script* script = platform::RunScript();
  return new HeadlessBackend(script != nullptr ? script : &empty);
}

}  // namespace host

namespace platform {

void StartHeadlessForTest(bool mousePresent) {
  static host::HeadlessBackend testBackend(nullptr);
  internal::ResetOptionsForTest();
  SetRunScript(nullptr);
  host::SetBackend(&testBackend);
  pc::internal::ResetMachine(mousePresent);
  rt::internal::ResetRuntime();
}

}  // namespace platform
