// help_overlay.h - the F1 help: the program's keys and mouse, the window's hotkeys and the
// program's values now (from its figures rows), drawn by the window over the picture, never into
// the PC's picture. While it is open the program runs on and keys other than F1 and Escape go to
// it. Composing is pure; the program's thread composes, the presenter draws copies (frames).
#pragma once

#include <cstdint>
#include <string_view>

#include "help_texts.h"
#include "placement.h"
#include "window_console.h"

namespace host::windowparts {

struct WindowHost;

struct HelpScreen {
  static constexpr int kRows = 48;
  static constexpr int kColumns = 72;
  char32_t cells[kRows][kColumns] = {};
  int rows = 0;     // in use
  int columns = 0;  // the longest line's
  bool open = false;
  uint64_t version = 0;  // raised by every change
};

// The help and when its values were written.
struct Help {
  HelpScreen screen;
  uint64_t rowsShown = 0;  // figures rows built when the values were written
  uint64_t writtenAt = 0;
};

// The help's lines for `program`; "Now" lists the columns of `header` (the step's left out) with
// the values of `row`, a figures row of it (none when empty).
void ComposeHelp(HelpScreen& help, const ProgramHelp& program, std::string_view header, std::string_view row);

// F1: opens or closes the help.
void ToggleHelp(WindowHost& w);
// A key while the help is open: Escape closes it and goes no further (true); other keys go on.
bool HelpTakesEscape(WindowHost& w);
// At a pump: the values written again when the program built a new row, a few times a second.
void HelpValuesDue(WindowHost& w, uint64_t now);

// The help's box in the picture's place `picture`: the cells as large as whole pixels allow (or
// shrunk to fit), centred; `fontHeight` the font's rows.
Rect HelpBox(const HelpScreen& help, const Rect& picture, int fontHeight);
// The font the help is drawn with in `picture`: the 16-row VGA font, the 8-row one where that
// does not fit; nullptr without fonts.
const ConsoleFont* HelpFont(const HelpScreen& help, const Rect& picture);
// The help's cells into its box on a drawable of 32-bit pixels, `on` on `off`.
void DrawHelp(const HelpScreen& help, const ConsoleFont& font, uint8_t* base, int pitch, const Rect& box, uint32_t on,
              uint32_t off);

}  // namespace host::windowparts
