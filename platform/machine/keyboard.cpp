// The PC's keyboard queue: up to kKeyQueueCapacity keystrokes, a key without a character read as
// 0 then its scan code.
#include "machine_internal.h"
#include "machine_parts.h"
#include "runtime.h"

namespace rt {
namespace {

struct KeyStrokeEntry {
  uint8_t character;
  uint8_t scanCode;
};
KeyStrokeEntry keyQueue[kKeyQueueCapacity];
int keyHead = 0;
int keyCount = 0;
bool scanCodePending = false;  // ReadKey gave the 0 of a key without a character
uint8_t pendingScanCode = 0;

}  // namespace

namespace internal {

bool KeyWaiting() { return scanCodePending || keyCount > 0; }

void QueueKeyStroke(uint8_t character, uint8_t scanCode) {
  if (keyCount >= kKeyQueueCapacity) {
    return;  // the PC's buffer is full: the keystroke is lost
  }
  keyQueue[(keyHead + keyCount) % kKeyQueueCapacity] = {character, scanCode};
  ++keyCount;
}

uint8_t TakeKey() {
  if (scanCodePending) {
    scanCodePending = false;
    return pendingScanCode;
  }
  const KeyStrokeEntry key = keyQueue[keyHead];
  keyHead = (keyHead + 1) % kKeyQueueCapacity;
  --keyCount;
  if (key.character == 0) {
    scanCodePending = true;
    pendingScanCode = key.scanCode;
  }
  return key.character;
}

void ResetKeyboard() {
  keyHead = 0;
  keyCount = 0;
  scanCodePending = false;
  pendingScanCode = 0;
}

}  // namespace internal
}  // namespace rt
