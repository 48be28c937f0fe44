// window_console.cpp - the window's console screen, its fonts and its cells drawn.
#include "window_console.h"

#include <zlib.h>

#include <cstddef>
#include <cstring>

namespace host::windowparts {
namespace {

// Marks a code point without a glyph. Real indexes end at 512, the blank after a font of 512, so
// none collides with it.
constexpr uint16_t kNoGlyph = 0xFFFF;

}  // namespace

// The next code point of UTF-8 `text` from `at`; a byte that starts no valid sequence stands for
// itself.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  // From here `at` is past the first byte only, so after a broken sequence the bytes that follow
  // are decoded on their own.
  const auto byte = static_cast<unsigned char>(text[at++]);
  int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  if (byte < 0x80 || more == 0 || at + static_cast<size_t>(more) > text.size()) return byte;
  // The mask keeps the lead byte's payload: C3 A9 gives 3, then 3 << 6 | 29h = E9h.
  char32_t code = byte & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return byte;
    code = code << 6 | (next & 0x3F);
  }
  at += static_cast<size_t>(more);
  return code;
}

void ConsoleScreen::Clear(bool graphics) {
  // Zero marks a cell never written, which DrawConsoleCells treats differently from a space in
  // graphics mode.
  std::memset(cells, 0, sizeof cells);
  columns = graphics ? kMostColumns / 2 : kMostColumns;
  row = column = 0;
  empty = true;
  ++version;
}

void ConsoleScreen::Line(std::string_view text) {
  const auto newLine = [&] {
    column = 0;
    if (++row < kRows) return;
    // Past the last row everything moves up by one and the top row is lost; the ranges overlap,
    // hence memmove.
    std::memmove(cells[0], cells[1], sizeof cells - sizeof cells[0]);
    std::memset(cells[kRows - 1], 0, sizeof cells[0]);
    row = kRows - 1;
  };
  for (size_t at = 0; at < text.size();) {
    const char32_t c = NextCodePoint(text, at);
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (c == '\n') {
      newLine();
      continue;
    }
    // The wrap waits for the next character, so text that exactly fills a row is followed by one
    // line break, not two.
    if (column == columns) newLine();
    cells[row][column++] = c;
    empty = false;
  }
  newLine();
  ++version;
}

bool ConsoleFont::Load(const char* path) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return false;
  std::vector<uint8_t> data;
  uint8_t buffer[8192];
  // Both the end of the file and a read error end the loop; the size checks below catch data cut
  // short before the glyphs end.
  for (int got = 0; (got = gzread(file, buffer, sizeof buffer)) > 0;) data.insert(data.end(), buffer, buffer + got);
  gzclose(file);
  // Version 1: magic 36 04, mode (1: 512 glyphs, 2 or 4: a Unicode table), height.
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) return false;
  const int count = (data[2] & 1) != 0 ? 512 : 256;
  const bool table = (data[2] & 6) != 0;
  height_ = data[3];
  const size_t glyphBytes = static_cast<size_t>(count) * static_cast<size_t>(height_);
  // A height of zero is refused because Glyph divides by it.
  if (height_ == 0 || !table || data.size() < 4 + glyphBytes) return false;
  glyphs_.assign(data.begin() + 4, data.begin() + 4 + static_cast<ptrdiff_t>(glyphBytes));
  // The blank's index equals `count`, which Glyph finds again as size / height - 1. It also serves
  // as the fallback when the font has no question mark.
  glyphs_.resize(glyphBytes + static_cast<size_t>(height_), 0);  // a blank after the last
  fallback_ = static_cast<uint16_t>(count);
  glyphOf_.assign(65536, kNoGlyph);
  // Per glyph: its code points (16 bits, little-endian) to FFFF; sequences after FFFE are skipped.
  size_t at = 4 + glyphBytes;
  for (int glyph = 0; glyph < count && at + 1 < data.size(); ++glyph) {
    bool sequence = false;
    for (; at + 1 < data.size(); at += 2) {
      const uint16_t code = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
      if (code == 0xFFFF) break;
      if (code == 0xFFFE) sequence = true;
      // The first glyph that names a code point keeps it.
      if (!sequence && glyphOf_[code] == kNoGlyph) glyphOf_[code] = static_cast<uint16_t>(glyph);
    }
    at += 2;
  }
  if (glyphOf_['?'] != kNoGlyph) fallback_ = glyphOf_['?'];
  return true;
}

// Needs a font that loaded. Characters beyond the 16-bit table get the fallback, while space and
// unwritten cells are blank whatever the font maps them to.
const uint8_t* ConsoleFont::Glyph(char32_t character) const {
  uint16_t glyph = character < glyphOf_.size() ? glyphOf_[character] : kNoGlyph;
  if (character == ' ' || character == 0)
    glyph = static_cast<uint16_t>(glyphs_.size() / static_cast<size_t>(height_) - 1);
  if (glyph == kNoGlyph) glyph = fallback_;
  return glyphs_.data() + static_cast<size_t>(glyph) * static_cast<size_t>(height_);
}

namespace {
const ConsoleFont* LoadOnce(const char* path, ConsoleFont& font, int& state) {
  // State 0 is untried, 1 loaded, -1 failed; a failure is remembered, so the file is not opened
  // again at each call.
  if (state == 0) state = font.Load(path) ? 1 : -1;
  return state > 0 ? &font : nullptr;
}
}  // namespace

const ConsoleFont* TextScreenFont() {
  static ConsoleFont font;
  static int state = 0;
  return LoadOnce("/usr/share/consolefonts/Uni2-VGA16.psf.gz", font, state);
}

const ConsoleFont* GraphicsFont() {
  static ConsoleFont font;
  static int state = 0;
  return LoadOnce("/usr/share/consolefonts/Uni2-VGA8.psf.gz", font, state);
}

void DrawCellGrid(const CellGrid& grid, const ConsoleFont& font, bool drawBlanks, uint8_t* base, int pitch,
                  const Rect& r, uint32_t on, uint32_t off, const uint32_t* unwritten) {
  const int height = font.Height();
  for (int y = 0; y < r.h; ++y) {
    const int down = y * grid.rows * height / r.h;
    const int row = down / height, line = down % height;
    const char32_t* cells = grid.cells + static_cast<ptrdiff_t>(row) * grid.stride;
    auto* to = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(r.y + y) * pitch) + r.x;
    for (int x = 0; x < r.w; ++x) {
      const int across = x * grid.columns * 8 / r.w;
      const char32_t c = cells[across / 8];
      if (c == 0 && !drawBlanks) {
        if (unwritten != nullptr) to[x] = *unwritten;
        continue;
      }
      to[x] = (font.Glyph(c)[line] & (0x80 >> (across % 8))) != 0 ? on : off;
    }
  }
}

void DrawConsoleCells(const ConsoleScreen& screen, const ConsoleFont& font, bool textMode, uint8_t* base, int pitch,
                      const Rect& r, uint32_t on, uint32_t off, const uint32_t* unwritten) {
  const CellGrid grid{&screen.cells[0][0], ConsoleScreen::kMostColumns, ConsoleScreen::kRows, screen.columns};
  DrawCellGrid(grid, font, textMode, base, pitch, r, on, off, unwritten);
}

}  // namespace host::windowparts
