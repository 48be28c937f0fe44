// dom_keys.h - a browser's keystroke (the DOM `key` and `code` values and the Ctrl and Alt
// modifiers) as the PC's keystroke, resolved through the PC's key table as the window's keys are.
#pragma once

#include <optional>
#include <string_view>

#include "pc_keys.h"

namespace host {

// Named keys by their DOM names (ArrowUp is Up, PageDown is PgDn, ...), printable ASCII as its
// character, Ctrl+letter and Alt+letter by the letter typed (by the key's place, `code` "KeyA"
// .. "KeyZ", where the combination types something else);
// Ctrl with Alt (AltGr) types characters. Anything else (Shift alone, dead keys, characters
// beyond ASCII) gives nullopt.
std::optional<pc::KeyCode> PcKeyOfDomKey(std::string_view key, std::string_view code, bool ctrl, bool alt);

}  // namespace host
