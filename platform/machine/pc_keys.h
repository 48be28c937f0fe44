// pc_keys.h - the PC's keyboard as the programs see it: the keys that have a name, with what each
// types (a character, or 0 and then the key's scan code), and the Ctrl and Alt letter codes.
// One table for every way a key reaches the machine: the script's key names, the window's keys
// and the browser's keys all resolve through it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

struct KeyCode {
  uint8_t character;  // 0 for a key without a character
  uint8_t scanCode;   // the second byte of such a key; 0 for a character
  bool operator==(const KeyCode&) const = default;
};

struct NamedKey {
  std::string_view name;
  KeyCode code;
};

// Escape, Space, Enter, Tab, Backspace, the arrows, Home, End, PgUp, PgDn, Insert, Delete, F1..F12.
std::span<const NamedKey> NamedKeys();
std::optional<KeyCode> KeyNamed(std::string_view name);

// Ctrl+letter types 1..26; Alt+letter gives 0 and the letter key's scan code (Alt+Q 16).
// `letter` is 'a'..'z' (either case); anything else gives nullopt.
std::optional<KeyCode> CtrlLetter(char letter);
std::optional<KeyCode> AltLetter(char letter);

}  // namespace pc
