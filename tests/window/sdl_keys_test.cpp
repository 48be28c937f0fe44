// The window's keys: which are hotkeys, which the PC's keystrokes (with the codes the programs
// read), and which only type their character through text input.
#include "sdl_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace host::windowparts {
namespace {

// The character goes in the first byte and the second stays 0. A Ctrl+letter code is the letter's
// place in the alphabet, so Ctrl+c is {3, 0} and Ctrl+z is {26, 0}.
constexpr pc::KeyCode Char(uint8_t c) { return {c, 0}; }
// The other way round: a 0 in the first byte marks a key without a character, and the second byte
// tells which key it is. Alt+q is {0, 16}. F1 to F10 run on from 59, so F5 is 59 + 4 = 63, but F11
// and F12 are 133 and 134, outside that run.
constexpr pc::KeyCode Extended(uint8_t scanCode) { return {0, scanCode}; }

// No keystroke goes with a hotkey, so the program does not get the key as well. The rows for F11
// and Alt+Enter pass true for dropText; the Ctrl+F rows keep the default false.
KeyMeaning HotkeyOnly(Hotkey hotkey, bool dropText = false) { return {hotkey, std::nullopt, dropText}; }
// dropText is true with every code, so that one press does not arrive both as a keystroke and as
// text.
KeyMeaning Stroke(pc::KeyCode code) { return {Hotkey::kNone, code, true}; }
// Built from KeyMeaning's own defaults, so changing those changes what these rows expect. It also
// serves for keys that give nothing at all, such as a lone Shift or a repeated Ctrl+F5.
const KeyMeaning kTextOnly{};
// A repeated fullscreen key does nothing, but its text is still not typed.
const KeyMeaning kNothingNoText{Hotkey::kNone, std::nullopt, true};

// The rows fill this by position, so the order of the fields must stay in step with the table.
struct KeyCase {
  const char* what;
  SDL_Keycode key;
  // SDL has separate bits for the left and right keys, so some rows use the right Ctrl or Alt to
  // show that either side counts.
  uint16_t modifiers;
  // True for a press made by holding the key down. Ctrl+a and Escape mean the same again, while
  // fullscreen, screenshot, recording and faster must not fire twice.
  bool repeat;
  KeyMeaning meaning;
};

TEST(SdlKeys, WhatEachKeyMeans) {
  const KeyCase cases[] = {
      // Characters come as text input, as the keyboard layout types them.
      {"a", SDLK_a, KMOD_NONE, false, kTextOnly},
      {"Shift+a", SDLK_a, KMOD_LSHIFT, false, kTextOnly},
      {"a repeating", SDLK_a, KMOD_NONE, true, kTextOnly},
      {"Space", SDLK_SPACE, KMOD_NONE, false, kTextOnly},
      {"a digit", SDLK_1, KMOD_NONE, false, kTextOnly},
      // Ctrl+letter 1 to 26, with either Ctrl, Shift or not.
      {"Ctrl+a", SDLK_a, KMOD_LCTRL, false, Stroke(Char(1))},
      {"Ctrl+c", SDLK_c, KMOD_LCTRL, false, Stroke(Char(3))},
      {"right Ctrl+z", SDLK_z, KMOD_RCTRL, false, Stroke(Char(26))},
      {"Ctrl+Shift+c", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, false, Stroke(Char(3))},
      {"Ctrl+a repeating", SDLK_a, KMOD_LCTRL, true, Stroke(Char(1))},
      // Alt+letter: 0 and the letter key's scan code.
      {"Alt+q", SDLK_q, KMOD_LALT, false, Stroke(Extended(16))},
      {"Alt+a", SDLK_a, KMOD_LALT, false, Stroke(Extended(30))},
      {"right Alt+x", SDLK_x, KMOD_RALT, false, Stroke(Extended(45))},
      // AltGr (mode, or Ctrl with Alt) types its character.
      {"AltGr+q", SDLK_q, KMOD_MODE, false, kTextOnly},
      {"AltGr reported with Alt+q", SDLK_q, KMOD_RALT | KMOD_MODE, false, kTextOnly},
      {"Ctrl+Alt+e", SDLK_e, KMOD_LCTRL | KMOD_LALT, false, kTextOnly},
      // Named keys.
      {"Escape", SDLK_ESCAPE, KMOD_NONE, false, Stroke(Char(27))},
      {"Escape repeating", SDLK_ESCAPE, KMOD_NONE, true, Stroke(Char(27))},
      {"Enter", SDLK_RETURN, KMOD_NONE, false, Stroke(Char(13))},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, false, Stroke(Char(13))},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, false, Stroke(Char(8))},
      {"Tab", SDLK_TAB, KMOD_NONE, false, Stroke(Char(9))},
      {"Up", SDLK_UP, KMOD_NONE, false, Stroke(Extended(72))},
      {"Left", SDLK_LEFT, KMOD_NONE, false, Stroke(Extended(75))},
      {"Right", SDLK_RIGHT, KMOD_NONE, false, Stroke(Extended(77))},
      {"Down", SDLK_DOWN, KMOD_NONE, false, Stroke(Extended(80))},
      {"Home", SDLK_HOME, KMOD_NONE, false, Stroke(Extended(71))},
      {"End", SDLK_END, KMOD_NONE, false, Stroke(Extended(79))},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, false, Stroke(Extended(73))},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, false, Stroke(Extended(81))},
      {"Insert", SDLK_INSERT, KMOD_NONE, false, Stroke(Extended(82))},
      {"Delete", SDLK_DELETE, KMOD_NONE, false, Stroke(Extended(83))},
      // F1 opens the window's help; Shift+F1 is the PC's F1.
      {"F1", SDLK_F1, KMOD_NONE, false, HotkeyOnly(Hotkey::kHelp, true)},
      {"F1 repeating", SDLK_F1, KMOD_NONE, true, kNothingNoText},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, false, Stroke(Extended(59))},
      {"F10", SDLK_F10, KMOD_NONE, false, Stroke(Extended(68))},
      {"F12", SDLK_F12, KMOD_NONE, false, Stroke(Extended(134))},
      {"Ctrl+Up is Up", SDLK_UP, KMOD_LCTRL, false, Stroke(Extended(72))},
      {"Ctrl+Alt+F5 is F5", SDLK_F5, KMOD_LCTRL | KMOD_LALT, false, Stroke(Extended(63))},
      {"Alt+Up is Up", SDLK_UP, KMOD_LALT, false, Stroke(Extended(72))},
      // Fullscreen: F11, Alt+Enter; Shift+F11 is the PC's F11.
      {"F11", SDLK_F11, KMOD_NONE, false, HotkeyOnly(Hotkey::kFullscreen, true)},
      {"F11 repeating", SDLK_F11, KMOD_NONE, true, kNothingNoText},
      {"Shift+F11", SDLK_F11, KMOD_LSHIFT, false, Stroke(Extended(133))},
      {"Alt+F11", SDLK_F11, KMOD_LALT, false, Stroke(Extended(133))},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, false, HotkeyOnly(Hotkey::kFullscreen, true)},
      {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT, false, HotkeyOnly(Hotkey::kFullscreen, true)},
      {"Alt+Enter repeating", SDLK_RETURN, KMOD_LALT, true, kNothingNoText},
      {"AltGr+Enter is Enter", SDLK_RETURN, KMOD_RALT | KMOD_MODE, false, Stroke(Char(13))},
      // Ctrl+F keys: the window's own, once a press (releasing the mouse again does no harm).
      {"Ctrl+F5", SDLK_F5, KMOD_LCTRL, false, HotkeyOnly(Hotkey::kScreenshot)},
      {"Ctrl+F5 repeating", SDLK_F5, KMOD_LCTRL, true, kTextOnly},
      {"Ctrl+F7", SDLK_F7, KMOD_RCTRL, false, HotkeyOnly(Hotkey::kRecording)},
      {"Ctrl+F7 repeating", SDLK_F7, KMOD_RCTRL, true, kTextOnly},
      {"Ctrl+F10", SDLK_F10, KMOD_LCTRL, false, HotkeyOnly(Hotkey::kReleaseMouse)},
      {"Ctrl+F10 repeating", SDLK_F10, KMOD_LCTRL, true, HotkeyOnly(Hotkey::kReleaseMouse)},
      {"Ctrl+F11", SDLK_F11, KMOD_LCTRL, false, HotkeyOnly(Hotkey::kSlower)},
      {"Ctrl+Shift+F11", SDLK_F11, KMOD_LCTRL | KMOD_LSHIFT, false, HotkeyOnly(Hotkey::kSlower)},
      {"Ctrl+F12", SDLK_F12, KMOD_LCTRL, false, HotkeyOnly(Hotkey::kFaster)},
      {"Ctrl+F12 repeating", SDLK_F12, KMOD_LCTRL, true, kTextOnly},
      {"Ctrl+F6 is F6", SDLK_F6, KMOD_LCTRL, false, Stroke(Extended(64))},
      // Keys the PC has no code for.
      {"a lone Shift", SDLK_LSHIFT, KMOD_LSHIFT, false, kTextOnly},
      {"Print Screen", SDLK_PRINTSCREEN, KMOD_NONE, false, kTextOnly},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyMeaning m = MeaningOfKeyDown(c.key, c.modifiers, c.repeat);
    EXPECT_EQ(m.hotkey, c.meaning.hotkey);
    EXPECT_EQ(m.keystroke, c.meaning.keystroke);
    EXPECT_EQ(m.dropText, c.meaning.dropText);
  }
}

TEST(SdlKeys, TypedTextIsPrintableAsciiOnly) {
  struct Case {
    // Unsigned, so that 0xC3 stays 195 and does not turn negative where plain char is signed.
    unsigned char byte;
    bool typed;
  };
  // Both edges are tried from each side: 31 and the space (32), then '~' (126) and 127. The last
  // two are above ASCII, as the bytes of non-ASCII UTF-8 text are.
  const Case cases[] = {{0, false},  {9, false},   {31, false},   {' ', true},  {'A', true},
                        {'~', true}, {127, false}, {0xC3, false}, {0xA9, false}};
  // The conversion to int makes a failure print the byte's number; streamed as a character, 0 or 9
  // would be unreadable.
  for (const Case& c : cases) EXPECT_EQ(Typeable(c.byte), c.typed) << int{c.byte};
}

}  // namespace
}  // namespace host::windowparts
