// The runtime's poll points (key test, key read, mouse read, delay) and the active backend they
// hand control to first; then the hooks of the parts above, then the waiting mouse events.
#include <cstdio>

#include "host.h"
#include "machine_internal.h"
#include "machine_parts.h"
#include "runtime.h"

namespace rt {
namespace {

StepObserver stepObserver = nullptr;
internal::PollObserver pollObserver = nullptr;
internal::HaltCheck haltCheck = nullptr;
internal::EmptyReadObserver emptyReadObserver = nullptr;
internal::InputObserver inputObserver = nullptr;

// Until a backend is started: polls do nothing, and a key read with nothing to wait on stops.
class InertBackend final : public host::Backend {
 public:
  void Poll(host::PollKind) override {}
  void WaitForKey() override {
    std::fputs("ReadKey: no key waiting and no machine started to wait on\n", stderr);
    Halt(1);
  }
  void Delay(uint32_t) override {}
};
InertBackend inertBackend;
host::Backend* activeBackend = &inertBackend;

}  // namespace

// The window's Poll delivers the waiting mouse events itself (the handler draws the pointer
// before the picture is taken); the delivery here is needed still: what the script types in the
// poll observer reaches the handler at this same poll.
void internal::PollPoint(host::PollKind kind) {
  if (pc::internal::DeliveringEvents()) {
    return;  // a handler's own calls never poll, so delivery never nests
  }
  activeBackend->Poll(kind);
  if (pollObserver != nullptr && kind != host::PollKind::Delay) {
    pollObserver(kind);
  }
  host::DeliverMouseEvents();
}

void SetStepObserver(StepObserver observer) { stepObserver = observer; }

bool KeyPressed() {
  pc::internal::KeyboardLookedAt();
  if (stepObserver != nullptr) {
    stepObserver();
  }
  internal::PollPoint(host::PollKind::KeyTest);
  return internal::KeyWaiting();
}

uint8_t ReadKey() {
  pc::internal::KeyboardLookedAt();
  internal::PollPoint(host::PollKind::KeyRead);
  while (!internal::KeyWaiting()) {
    activeBackend->WaitForKey();
    if (emptyReadObserver != nullptr) {
      emptyReadObserver();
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
  stepObserver = nullptr;
  pollObserver = nullptr;
  haltCheck = nullptr;
  emptyReadObserver = nullptr;
  inputObserver = nullptr;
  ResetMemoryBlocks();
}

bool HaltCheckPasses() { return haltCheck == nullptr || haltCheck(); }

void SetPollObserver(PollObserver observer) { pollObserver = observer; }
void SetHaltCheck(HaltCheck check) { haltCheck = check; }
void SetEmptyReadObserver(EmptyReadObserver observer) { emptyReadObserver = observer; }
void SetInputObserver(InputObserver observer) { inputObserver = observer; }
void NoteHostInput(const HostInput& input) {
  if (inputObserver != nullptr) inputObserver(input);
}

}  // namespace internal
}  // namespace rt

namespace host {

Backend& ActiveBackend() { return *rt::activeBackend; }
void SetBackend(Backend* backend) { rt::activeBackend = backend != nullptr ? backend : &rt::inertBackend; }

}  // namespace host
