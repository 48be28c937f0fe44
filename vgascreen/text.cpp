// text.cpp - 8 x 8 text, plotted pixel by pixel through the clip window.
#include "vgascreen.h"

// Background 0 is transparent; a code above 127 has no glyph and leaves its cell untouched.
void DrawGlyph(int16_t x, int16_t y, uint8_t foreground, uint8_t background, uint8_t code) {
  if (code > 127) {
    return;
  }
  const uint8_t* glyph = Font8x8 + 8 * code;
  for (int r = 0; r < 8; ++r) {
    const unsigned bits = glyph[r];
    const auto py = static_cast<int16_t>(y + r);
    for (int j = 0; j < 8; ++j) {
      const auto px = static_cast<int16_t>(x + j);
      if ((bits >> j) & 1u) {
        PlotPixel(px, py, foreground);
      } else if (background != 0) {
        PlotPixel(px, py, background);
      }
    }
  }
}

// Side by side, no wrapping and no special characters.
void DrawTextAt(int16_t x, int16_t y, uint8_t foreground, uint8_t background, std::string_view text) {
  int cellX = x;
  for (const char c : text) {
    DrawGlyph(static_cast<int16_t>(cellX), y, foreground, background, static_cast<uint8_t>(c));
    cellX += 8;
  }
}
