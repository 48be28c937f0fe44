// register_colours.h - the 256 colour registers as the 32-bit colours a host display takes, and
// the picture through them: one loop for the window's surface (in its pixel format) and renderer
// (ARGB) and for the page's canvas (RGBA bytes), each giving its packing. Runs on whichever thread
// draws (the window's presenter thread on the surface path).
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour.h"

namespace host {

// 0xAARRGGBB, opaque: SDL's ARGB8888.
constexpr uint32_t PackArgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}
// The bytes R, G, B, 255 in a little-endian machine's memory: a canvas's ImageData.
constexpr uint32_t PackRgbaBytes(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | uint32_t{b} << 16 | uint32_t{g} << 8 | r;
}

// The 768 register bytes (6-bit R, G, B each) as 256 colours, each `pack(r, g, b)` of its 8-bit
// components.
template <class Pack>
void ColoursOfRegisters(const uint8_t* registers, uint32_t* colours, Pack pack) {
  for (int i = 0; i < 256; ++i) {
    colours[i] = pack(media::EightBitComponent(registers[3 * i]), media::EightBitComponent(registers[3 * i + 1]),
                      media::EightBitComponent(registers[3 * i + 2]));
  }
}

// `rows` picture rows of `width` pixels through `colours` into rows of 32-bit pixels `pitch`
// bytes apart from `to`.
inline void PictureThroughColours(const uint8_t* picture, int width, int rows, const uint32_t* colours, uint8_t* to,
                                  ptrdiff_t pitch) {
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(to + y * pitch);
    for (int x = 0; x < width; ++x) row[x] = colours[picture[x]];
    picture += width;
  }
}

}  // namespace host
