// sdl_keys.h - what a key pressed in the window means: one of the window's hotkeys, a keystroke of
// the PC's (through the PC's key table), or nothing here, its character coming as text input; and
// whether that text is then typed. Pure: SDL's key codes and modifier bits only, no SDL calls. The
// program's thread asks it for each key event.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>

#include "pc_keys.h"

namespace host::windowparts {

enum class Hotkey { kNone, kFullscreen, kScreenshot, kRecording, kSaveScript, kReleaseMouse, kSlower, kFaster, kHelp };

struct KeyMeaning {
  Hotkey hotkey = Hotkey::kNone;
  std::optional<pc::KeyCode> keystroke;
  // The text input this key makes is not typed: the key has made its keystroke or was a hotkey.
  bool dropText = false;
  bool operator==(const KeyMeaning&) const = default;
};

// A key going down, with the modifiers SDL reports (KMOD_*); `repeat` for the keyboard's own
// repeats, which make no hotkey happen again (but for releasing the mouse).
KeyMeaning MeaningOfKeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat);

// Whether a byte of typed text reaches the program: printable ASCII only, the PC's programs know
// no other characters.
constexpr bool Typeable(unsigned char byte) { return byte >= 32 && byte <= 126; }

}  // namespace host::windowparts
