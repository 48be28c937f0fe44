// Host input as it reaches the machine: each call noted for the input hook, then handed to
// the keyboard queue or the mouse driver.
#include <algorithm>

#include "host.h"
#include "machine_internal.h"
#include "machine_parts.h"
#include "pc.h"

namespace host {

using rt::internal::HostInput;
using rt::internal::NoteHostInput;

void KeyStroke(uint8_t character, uint8_t scanCode) {
  NoteHostInput({HostInput::Kind::Key, character, scanCode});
  rt::internal::QueueKeyStroke(character, scanCode);
}

void PointerMoveTo(int x, int y) {
  NoteHostInput({HostInput::Kind::MoveTo, x, y});
  const int64_t fineX = int64_t{x} * 4;
  const int64_t fineY = int64_t{y} * 4;
  // Four mickeys a pixel of the whole motion, measured from the whole pixel the pointer is on.
  const int64_t dx = fineX - int64_t{HostPointerX()} * 4;
  const int64_t dy = fineY - int64_t{HostPointerY()} * 4;
  pc::internal::MoveHostPointer(fineX, fineY, dx, dy);
}

void PointerMickeys(int mickeysX, int mickeysY) {
  NoteHostInput({HostInput::Kind::Mickeys, mickeysX, mickeysY});
  // A captured pointer has no place outside the picture.
  const int64_t fineX = std::clamp<int64_t>(pc::internal::HostFineX() + mickeysX, 0, pc::kScreenWidth * 4 - 1);
  const int64_t fineY = std::clamp<int64_t>(pc::internal::HostFineY() + mickeysY, 0, pc::kScreenHeight * 4 - 1);
  pc::internal::MoveHostPointer(fineX, fineY, mickeysX, mickeysY);
}

void PointerPlacedAt(int x, int y) {
  NoteHostInput({HostInput::Kind::PlacedAt, x, y});
  pc::internal::MoveHostPointer(int64_t{x} * 4, int64_t{y} * 4, 0, 0);
}

void Button(bool left, bool down) {
  NoteHostInput({HostInput::Kind::Button, left ? 1 : 0, down ? 1 : 0});
  pc::internal::SetButton(left, down);
}

}  // namespace host
