// A browser's keystroke as the PC's, through the PC's key table.
#include "dom_keys.h"

namespace host {
namespace {

// The DOM key values that are PC keys with a name (the rest type their character).
struct DomKey {
  std::string_view key;
  std::string_view name;
};
// clang-format off
constexpr DomKey kDomKeys[] = {
    {"Escape", "Escape"}, {"Enter", "Enter"},    {"Backspace", "Backspace"}, {"Tab", "Tab"},
    {"ArrowUp", "Up"},    {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},      {"ArrowRight", "Right"},
    {"Home", "Home"},     {"End", "End"},        {"PageUp", "PgUp"},         {"PageDown", "PgDn"},
    {"Insert", "Insert"}, {"Delete", "Delete"},  {"F1", "F1"},               {"F2", "F2"},
    {"F3", "F3"},         {"F4", "F4"},          {"F5", "F5"},               {"F6", "F6"},
    {"F7", "F7"},         {"F8", "F8"},          {"F9", "F9"},               {"F10", "F10"},
    {"F11", "F11"},       {"F12", "F12"},
};
// clang-format on

// The letter a Ctrl or Alt combination is made with: the letter the layout types, as the window
// takes it; where the combination types something else (Alt on some systems), the letter key's
// place, the DOM code value "KeyA" .. "KeyZ".
std::optional<char> LetterOf(std::string_view key, std::string_view code) {
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) return key[0];
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  return std::nullopt;
}

}  // namespace

std::optional<pc::KeyCode> PcKeyOfDomKey(std::string_view key, std::string_view code, bool ctrl, bool alt) {
  const bool altGr = ctrl && alt;
  if (ctrl && !altGr) {
    if (const std::optional<char> letter = LetterOf(key, code)) return pc::CtrlLetter(*letter);
  }
  if (alt && !altGr) {
    if (const std::optional<char> letter = LetterOf(key, code)) return pc::AltLetter(*letter);
  }
  for (const DomKey& dom : kDomKeys) {
    if (dom.key == key) return pc::KeyNamed(dom.name);
  }
  // Printable ASCII only: the PC's programs know no other characters. Ctrl alone types none.
  if (key.size() == 1 && key[0] >= 32 && key[0] <= 126 && (!ctrl || altGr)) {
    return pc::KeyCode{static_cast<uint8_t>(key[0]), 0};
  }
  return std::nullopt;
}

}  // namespace host
