// help_texts.h - what the F1 help says about each program: its description and keys from the
// suite's table of programs, what its mouse does, and the window's own hotkeys. Pure text, no SDL.
#pragma once

#include <span>
#include <string_view>

namespace host::windowparts {

struct HelpLine {
  std::string_view input;  // a key, a button
  std::string_view what;
};

struct ProgramHelp {
  std::string_view name;
  std::string_view about;
  std::span<const HelpLine> keys;
  std::span<const HelpLine> mouse;
  // For the title when Escape is typed, where the program does not end with it (empty: none).
  std::string_view escapeNote;
};

// The program's help; one naming only the window's hotkeys for a program not in the table.
const ProgramHelp& HelpFor(std::string_view program);
// The window's hotkeys, the same for every program.
std::span<const HelpLine> WindowHotkeys();

}  // namespace host::windowparts
