// A browser's keystrokes as the PC's keystrokes, through the one key table.
#include "dom_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

struct DomCase {
  std::string_view key;
  std::string_view code;
  bool ctrl;
  bool alt;
  std::optional<pc::KeyCode> expected;
};

constexpr pc::KeyCode Char(char c) { return {static_cast<uint8_t>(c), 0}; }
constexpr pc::KeyCode Extended(uint8_t scanCode) { return {0, scanCode}; }

TEST(DomKeys, TypedAndNamedKeysAsThePcDeliversThem) {
  const DomCase cases[] = {
      {"a", "KeyA", false, false, Char('a')},
      {"A", "KeyA", false, false, Char('A')},
      {" ", "Space", false, false, Char(' ')},
      {"~", "Backquote", false, false, Char('~')},
      {"Escape", "Escape", false, false, Char(27)},
      {"Enter", "NumpadEnter", false, false, Char(13)},
      {"Backspace", "Backspace", false, false, Char(8)},
      {"Tab", "Tab", false, false, Char(9)},
      // Keys without a character: 0, then the scan code.
      {"ArrowUp", "ArrowUp", false, false, Extended(72)},
      {"ArrowLeft", "ArrowLeft", false, false, Extended(75)},
      {"ArrowRight", "ArrowRight", false, false, Extended(77)},
      {"ArrowDown", "ArrowDown", false, false, Extended(80)},
      {"PageUp", "PageUp", false, false, Extended(73)},
      {"PageDown", "PageDown", false, false, Extended(81)},
      {"Delete", "Delete", false, false, Extended(83)},
      {"F1", "F1", false, false, Extended(59)},
      {"F12", "F12", false, false, Extended(134)},
      // Ctrl and Alt letters by the letter the layout types, as in the window (an AZERTY key at
      // the place of A types q); by the key's place where the combination types another sign.
      {"c", "KeyC", true, false, Char(3)},
      {"C", "KeyC", true, false, Char(3)},
      {"q", "KeyA", true, false, Char(17)},
      {"q", "KeyQ", false, true, Extended(16)},
      {"œ", "KeyQ", false, true, Extended(16)},
      // AltGr (Ctrl with Alt) types its character.
      {"@", "Digit2", true, true, Char('@')},
      // Ctrl with a named key is that key.
      {"ArrowUp", "ArrowUp", true, false, Extended(72)},
      // Nothing the PC's programs could read.
      {"1", "Digit1", true, false, std::nullopt},
      {"Shift", "ShiftLeft", false, false, std::nullopt},
      {"Dead", "BracketLeft", false, false, std::nullopt},
      {"é", "Digit2", false, false, std::nullopt},
      {"Unidentified", "", false, false, std::nullopt},
  };
  for (const DomCase& c : cases) {
    EXPECT_EQ(host::PcKeyOfDomKey(c.key, c.code, c.ctrl, c.alt), c.expected)
        << "key '" << c.key << "' code '" << c.code << "' ctrl " << c.ctrl << " alt " << c.alt;
  }
}

}  // namespace
