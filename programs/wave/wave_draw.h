// wave_draw.h - the tank's picture, the label column and the value panel.
// Calls the screen library, the event mouse unit's hide and show handlers and, in wave320, the
// display picture directly.
#pragma once

#include <cstdint>

namespace wave {

// The eight texts of the label column at column 130 (drawn once at start-up).
void DrawLabels();
// The six values under their labels at column 138, with the pointer hidden around them.
void DrawPanel(int16_t methodIndex);
// `current` as a picture: wave100 plots 100 x 100 cells with the pointer hidden, wave320 copies
// the lattice block over the whole picture.
void DrawTank();

}  // namespace wave
