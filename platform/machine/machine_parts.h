// machine_parts.h - what the machine's own files share among themselves; nothing outside this
// folder includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine_internal.h"

namespace rt::internal {
// Each concern of the runtime as just started (ResetRuntime calls them all).
void ResetRandom();
void ResetRunUnit();
void ResetKeyboard();
void ResetMemoryBlocks();

// The keyboard queue: a keystroke in (dropped when the queue is full), the next code out (a key
// without a character gives 0, then its scan code); TakeKey needs KeyWaiting().
void QueueKeyStroke(uint8_t character, uint8_t scanCode);
uint8_t TakeKey();

// The input hook, for each host input call; the halt check's answer (true when there is none).
void NoteHostInput(const HostInput& input);
bool HaltCheckPasses();

// Stops the program with "runtime error: " and the formatted message.
[[noreturn]] void RuntimeError(const char* format, unsigned long a, unsigned long b = 0);
}  // namespace rt::internal

namespace pc::internal {
// The host pointer in quarter pixels (one mickey each), so relative motion keeps its remainder.
int64_t HostFineX();
int64_t HostFineY();
// The host pointer moves to (fineX, fineY): the polled position follows, the motion counters take
// the mickeys and, when there are any, a motion event is queued.
void MoveHostPointer(int64_t fineX, int64_t fineY, int64_t mickeysX, int64_t mickeysY);
// A button goes down or up: a press or release event when that changes it.
void SetButton(bool left, bool down);
}  // namespace pc::internal
