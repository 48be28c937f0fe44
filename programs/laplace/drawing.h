// drawing.h - what laplace puts on the screen: the frame's cells one to one, the step label, the
// drawing tool's coordinate readout and the colour picker's swatches.
#pragma once

#include <cstdint>

namespace laplace {

// Screen layout: rows 0..189 are the work area, rows 190..199 the button bar.
inline constexpr int16_t kWorkBottom = 189;
inline constexpr int16_t kBarTop = 190;
inline constexpr uint8_t kTextColour = 15;
inline constexpr uint8_t kBarBackground = 2;
inline constexpr uint8_t kReadoutBackground = 3;
inline constexpr uint8_t kWorkAreaColour = 6;
inline constexpr int16_t kStepLabelX = 230;
inline constexpr int16_t kReadoutX = 210;

// Every cell of the frame, edge lines included, from `current` at its own position, as far as the
// clip window lets PlotPixel through.
// An inverted frame draws nothing.
void ShowFrame();

// Forgets the last step label (start of the program).
void StartDrawing();
// "etape" directly followed by the counter, drawn with the whole screen open; the clip window is
// put back afterwards. Where the last label was longer, its end is blacked out.
void DrawStepLabel(int16_t counter);

// "x:" and the column, "y:" and the row, each right-aligned in 3 places, drawn with the whole
// screen open; the clip window is put back afterwards.
void DrawReadout(int16_t column, int16_t row);
// Blacks out the readout's corner of the bar, likewise with the whole screen open.
void EraseReadout();

// The picker's 32 x 8 swatches over rows 135..198; swatch (i, j) shows (32*j + i + 1) mod 256.
inline constexpr int kSwatchColumns = 32;
inline constexpr int kSwatchRows = 8;
inline constexpr int16_t kSwatchTop = 135;
inline constexpr uint8_t SwatchColour(int i, int j) { return static_cast<uint8_t>(32 * j + i + 1); }
void DrawSwatches();

}  // namespace laplace
