// window_console.h - the PC's console as the window shows it: the lines a program writes with the
// runtime's console line, on the 80 x 25 text screen or, in the graphics mode, over the picture
// (40 x 25 cells of 8 x 8) where the BIOS would draw them; the VGA console fonts of the host
// system that show them, and the cells drawn with them. No SDL here. The program's thread writes
// the screen; the presenter draws copies of it (frames), on its thread on the surface path.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "placement.h"

namespace host::windowparts {

// The next code point of UTF-8 `text` from `at`, `at` moved past it; a byte that starts no valid
// sequence stands for itself.
char32_t NextCodePoint(std::string_view text, size_t& at);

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

// Rows of character cells, `stride` cells apart.
struct CellGrid {
  const char32_t* cells;
  int stride;
  int rows;
  int columns;
};

// The grid's characters scaled into `r` of a drawable of 32-bit pixels (rows `pitch` bytes apart
// from `base`), `on` on `off`; cells never written (0) drawn blank with `drawBlanks`, else left
// as they are or, given `unwritten`, filled with it.
void DrawCellGrid(const CellGrid& grid, const ConsoleFont& font, bool drawBlanks, uint8_t* base, int pitch,
                  const Rect& r, uint32_t on, uint32_t off, const uint32_t* unwritten);

// The console's characters scaled into `r` of a drawable of 32-bit pixels (rows `pitch` bytes
// apart from `base`), `on` on `off` (the BIOS's light grey on black): the whole text screen, or
// over the graphics picture only the cells written, the others left as they are or, given
// `unwritten`, filled with it.
void DrawConsoleCells(const ConsoleScreen& screen, const ConsoleFont& font, bool textMode, uint8_t* base, int pitch,
                      const Rect& r, uint32_t on, uint32_t off, const uint32_t* unwritten);

}  // namespace host::windowparts
