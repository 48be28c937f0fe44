// The runtime's poll points (key test, key read, mouse read, delay) and the active backend they
// hand control to first; then the hooks of the parts above, then the waiting mouse events.
// PollHooks (machine_internal.h) states where each hook runs and in what order.
#include <cstdio>

#include "host.h"
#include "machine_internal.h"
#include "machine_parts.h"
#include "runtime.h"

namespace rt {
namespace {

internal::PollHooks hooks;  // the start-up's; none after a reset

// Until a backend is started: polls do nothing, and a key read with nothing to wait on stops.
class InertBackend final : public host::Backend {
 public:
  void Poll(host::PollKind) override {}
  void WaitForKey() override {
    std::fprintf(stderr, "%s: ReadKey: no key waiting and no machine started to wait on\n", internal::ProgramName());
    Halt(1);
  }
  void Delay(uint32_t) override {}
};
InertBackend inertBackend;
host::Backend* activeBackend = &inertBackend;

}  // namespace

// The window's Poll delivers the waiting mouse events itself (the handler draws the pointer
// before the picture is taken); the delivery here is needed still: what the script types in the
// poll hook reaches the handler at this same poll.
void internal::PollPoint(host::PollKind kind) {
  if (pc::internal::DeliveringEvents()) {
    return;  // a handler's own calls never poll, so delivery never nests
  }
  activeBackend->Poll(kind);
  if (hooks.poll != nullptr && kind != host::PollKind::Delay) {
    hooks.poll(kind);
  }
  host::DeliverMouseEvents();
}

bool KeyPressed() {
  pc::internal::KeyboardLookedAt();
  if (const internal::StepWriter writer = *hooks.stepWriter; writer != nullptr) {
    writer();
  }
  internal::PollPoint(host::PollKind::KeyTest);
  return internal::KeyWaiting();
}

uint8_t ReadKey() {
  pc::internal::KeyboardLookedAt();
  internal::PollPoint(host::PollKind::KeyRead);
  while (!internal::KeyWaiting()) {
    activeBackend->WaitForKey();
    if (hooks.emptyRead != nullptr) {
      hooks.emptyRead();
    }
    if (!pc::internal::DeliveringEvents()) {
      host::DeliverMouseEvents();
    }
  }
  pc::internal::KeyWasRead();
  return internal::TakeKey();
}

void Delay(uint32_t milliseconds) {
  if (pc::internal::DeliveringEvents()) {
    activeBackend->Delay(milliseconds);
    return;
  }
  activeBackend->Delay(milliseconds);
  internal::PollPoint(host::PollKind::Delay);
}

namespace internal {

void ResetRuntime() {
  ResetKeyboard();
  ResetRandom();
  ResetRunUnit();
  hooks = {};
  ResetMemoryBlocks();
}

void SetPollHooks(const PollHooks& registered) {
  hooks = registered;
  if (hooks.stepWriter == nullptr) hooks.stepWriter = &kNoStepWriter;
}

bool HaltCheckPasses() { return hooks.haltCheck == nullptr || hooks.haltCheck(); }
void NoteHostInput(const HostInput& input) {
  if (hooks.input != nullptr) hooks.input(input);
}

}  // namespace internal
}  // namespace rt

namespace host {

Backend& ActiveBackend() { return *rt::activeBackend; }
void SetBackend(Backend* backend) { rt::activeBackend = backend != nullptr ? backend : &rt::inertBackend; }

}  // namespace host
