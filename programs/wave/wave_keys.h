// wave_keys.h - the single-letter commands that steer the wave tank.
// Owns nothing; changes the fields of `tank` (wave_model.h) and the loop's method index.
#pragma once

#include <cstdint>

namespace wave {

// Applies the command of `key` (a character code, compared as a byte; case matters). Space holds
// the run until a keystroke is waiting, without reading it. Other codes, Escape included, change
// nothing. `methodIndex` is the position of `tank.method` in the method table.
void HandleKey(uint8_t key, int16_t& methodIndex);

}  // namespace wave
