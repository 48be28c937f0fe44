// picture_text.h - reads the 8 x 8 texts of the diffusion benches back from a picture, glyph by
// glyph against the font table, so that tests compare plain strings.
#pragma once

#include <cstdint>
#include <string>

#include "vgascreen.h"

namespace difftest {

// The n characters drawn at (x, y) in colour fg on bg. A cell that matches no glyph of codes 32 to
// 126 in exactly fg on bg reads '?'; a cell left wholly at colour 0 (never drawn) reads '.'.
inline std::string ReadText(const uint8_t* picture, int x, int y, int n, uint8_t fg = 10, uint8_t bg = 1) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    uint8_t rows[8] = {};
    bool clean = true;
    bool untouched = true;
    for (int r = 0; r < 8; ++r) {
      for (int j = 0; j < 8; ++j) {
        const uint8_t pixel = picture[320 * (y + r) + x + 8 * k + j];
        untouched = untouched && pixel == 0;
        if (pixel == fg) {
          rows[r] = static_cast<uint8_t>(rows[r] | (1u << j));
        } else if (pixel != bg) {
          clean = false;
        }
      }
    }
    char found = untouched ? '.' : '?';
    for (int code = 32; clean && code < 127; ++code) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r) {
        same = Font8x8[8 * code + r] == rows[r];
      }
      if (same) {
        found = static_cast<char>(code);
        break;
      }
    }
    text += found;
  }
  return text;
}

}  // namespace difftest
