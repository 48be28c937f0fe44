// colour.h - a colour register's 6-bit component as the 8 bits a host display shows: the window,
// the page, screenshots and recordings all use this one rule.
#pragma once

#include <cstdint>

namespace media {

// round(v * 255 / 63); no value lies exactly halfway.
constexpr uint8_t EightBitComponent(uint8_t v) { return static_cast<uint8_t>(((v & 63u) * 255u + 31u) / 63u); }

}  // namespace media
