// window_console.h - the PC's console as the window shows it: the lines a program writes with the
// runtime's console line, on the 80 x 25 text screen or, in the graphics mode, over the picture
// (40 x 25 cells of 8 x 8) where the BIOS would draw them; and the VGA console fonts of the host
// system that show them. Part of the window backend; no SDL here.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host::windowparts {

struct ConsoleScreen {
  static constexpr int kRows = 25;
  static constexpr int kMostColumns = 80;
  char32_t cells[kRows][kMostColumns] = {};  // 0: nothing written there
  int columns = kMostColumns;                // 40 in the graphics mode
  int row = 0;
  int column = 0;
  uint64_t version = 0;  // raised by every change
  bool empty = true;

  // A mode change clears the screen and homes the cursor.
  void Clear(bool graphics);
  // One line of UTF-8 text and its line break; the screen scrolls at the bottom.
  void Line(std::string_view text);
};

// A console font in the PC Screen Font format (version 1, gzip-compressed, with a Unicode table),
// glyphs 8 pixels wide.
class ConsoleFont {
 public:
  bool Load(const char* path);
  int Height() const { return height_; }
  // The glyph's rows, one byte each, leftmost pixel in the high bit; a blank for characters the
  // font lacks.
  const uint8_t* Glyph(char32_t character) const;

 private:
  int height_ = 0;
  std::vector<uint8_t> glyphs_;
  std::vector<uint16_t> glyphOf_;  // by code point below 65536
  uint16_t fallback_ = 0;
};

// The host's VGA fonts of 16 and 8 rows (Debian's console-setup-linux), loaded on first use;
// nullptr when they are not installed (the console then shows in the terminal only).
const ConsoleFont* TextScreenFont();
const ConsoleFont* GraphicsFont();

}  // namespace host::windowparts
