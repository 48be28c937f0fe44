// sdl_keys.cpp - the window's keys as hotkeys and PC keystrokes.
#include "sdl_keys.h"

#include <string_view>

namespace host::windowparts {
namespace {

// The host keys that are PC keys with a name (the rest type characters through text input).
struct HostKey {
  SDL_Keycode key;
  std::string_view name;
};
// clang-format off
constexpr HostKey kHostKeys[] = {
    {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Enter"},   {SDLK_KP_ENTER, "Enter"}, {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},       {SDLK_UP, "Up"},          {SDLK_DOWN, "Down"},      {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},   {SDLK_HOME, "Home"},      {SDLK_END, "End"},        {SDLK_PAGEUP, "PgUp"},
    {SDLK_PAGEDOWN, "PgDn"}, {SDLK_INSERT, "Insert"},  {SDLK_DELETE, "Delete"},  {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},         {SDLK_F3, "F3"},          {SDLK_F4, "F4"},          {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},         {SDLK_F7, "F7"},          {SDLK_F8, "F8"},          {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},       {SDLK_F11, "F11"},        {SDLK_F12, "F12"},
};
// clang-format on

std::optional<pc::KeyCode> NamedKeyOf(SDL_Keycode key) {
  for (const HostKey& host : kHostKeys) {
    if (host.key == key) return pc::KeyNamed(host.name);
  }
  return std::nullopt;
}

// A hotkey (none when the key repeats), its text typed unless `dropText`.
KeyMeaning HotkeyMeaning(Hotkey hotkey, bool repeat, bool dropText = false) {
  return KeyMeaning{repeat ? Hotkey::kNone : hotkey, std::nullopt, dropText};
}

KeyMeaning KeystrokeMeaning(std::optional<pc::KeyCode> code) { return KeyMeaning{Hotkey::kNone, code, true}; }

}  // namespace

KeyMeaning MeaningOfKeyDown(SDL_Keycode key, uint16_t modifiers, bool repeat) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // AltGr (mode, or Ctrl+Alt) types characters; only a plain Alt makes Alt codes.
  const bool alt = (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0 && !ctrl;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // F11 toggles fullscreen; Shift+F11 still gives the PC's F11 key.
  if ((alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) || (key == SDLK_F11 && !ctrl && !alt && !shift)) {
    return HotkeyMeaning(Hotkey::kFullscreen, repeat, true);
  }
  // F1 opens the window's help; Shift+F1 still gives the PC's F1 key.
  if (key == SDLK_F1 && !ctrl && !alt && !shift) return HotkeyMeaning(Hotkey::kHelp, repeat, true);
  if (ctrl && (modifiers & KMOD_ALT) == 0) {
    switch (key) {
      case SDLK_F5:
        return HotkeyMeaning(Hotkey::kScreenshot, repeat);
      case SDLK_F7:
        return HotkeyMeaning(Hotkey::kRecording, repeat);
      case SDLK_F8:
        return HotkeyMeaning(Hotkey::kSaveScript, repeat);
      case SDLK_F10:
        return HotkeyMeaning(Hotkey::kReleaseMouse, false);  // releasing again does no harm
      case SDLK_F11:
        return HotkeyMeaning(Hotkey::kSlower, repeat);
      case SDLK_F12:
        return HotkeyMeaning(Hotkey::kFaster, repeat);
      default:
        break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return KeystrokeMeaning(pc::CtrlLetter(static_cast<char>(key)));
  }
  if (alt && key >= SDLK_a && key <= SDLK_z) return KeystrokeMeaning(pc::AltLetter(static_cast<char>(key)));
  // Space types through text input like the other characters.
  if (const std::optional<pc::KeyCode> named = NamedKeyOf(key); named && named->character != ' ') {
    return KeystrokeMeaning(named);
  }
  return KeyMeaning{};
}

}  // namespace host::windowparts
