// The PC's named keys and letter codes, shared by the script, the window and the browser.
#include "pc_keys.h"

#include <array>

namespace pc {
namespace {

// clang-format off
constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"Escape", {27, 0}},  {"Space", {32, 0}},  {"Enter", {13, 0}},  {"Tab", {9, 0}},
    {"Backspace", {8, 0}}, {"Up", {0, 72}},     {"Down", {0, 80}},   {"Left", {0, 75}},
    {"Right", {0, 77}},   {"Home", {0, 71}},   {"End", {0, 79}},    {"PgUp", {0, 73}},
    {"PgDn", {0, 81}},    {"Insert", {0, 82}}, {"Delete", {0, 83}}, {"F1", {0, 59}},
    {"F2", {0, 60}},      {"F3", {0, 61}},     {"F4", {0, 62}},     {"F5", {0, 63}},
    {"F6", {0, 64}},      {"F7", {0, 65}},     {"F8", {0, 66}},     {"F9", {0, 67}},
    {"F10", {0, 68}},     {"F11", {0, 133}},   {"F12", {0, 134}},
}};
// clang-format on

// Scan codes of the letter keys a..z on the PC keyboard.
constexpr std::array<uint8_t, 26> kLetterScanCodes{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Folds both cases onto 0..25, so 'c' and 'C' both give 2; the range tests come first, which keeps
// every index returned inside kLetterScanCodes.
std::optional<int> LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return std::nullopt;
}

}  // namespace

// The span views a constant table with static lifetime, so callers may keep it.
std::span<const NamedKey> NamedKeys() { return kNamedKeys; }

// Compares the whole name, case included: "PgUp" is found, "pgup" gives nullopt.
std::optional<KeyCode> KeyNamed(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.code;
  }
  return std::nullopt;
}

std::optional<KeyCode> CtrlLetter(char letter) {
  const std::optional<int> index = LetterIndex(letter);
  if (!index) return std::nullopt;
  // Some results equal named keys: Ctrl+M has index 12 and gives {13, 0}, the same code as Enter.
  return KeyCode{static_cast<uint8_t>(*index + 1), 0};
}

std::optional<KeyCode> AltLetter(char letter) {
  const std::optional<int> index = LetterIndex(letter);
  if (!index) return std::nullopt;
  // The character 0 makes ReadKey hand out the scan code on its next call: Alt+C has index 2, so a
  // program reads 0, then 46.
  return KeyCode{0, kLetterScanCodes[static_cast<size_t>(*index)]};
}

}  // namespace pc
