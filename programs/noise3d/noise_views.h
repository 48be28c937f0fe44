// noise_views.h - the pictures of the noise field: the average and the current field as two flat
// panels (transposed), and the average again as an oblique plot of coloured columns, drawn into
// an off-screen image and put on the screen in one copy.
//
// Owns: the view image. Calls: the screen library and the noise model's lattices.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime.h"
#include "vgascreen.h"

namespace noise3d {

inline constexpr int16_t kFieldPanelLeft = 100;  // the average panel starts at column 0
inline constexpr int16_t kViewWidth = 101;
inline constexpr int16_t kViewHeight = 151;
inline constexpr int16_t kViewLeft = 200;  // where the view image is put on the screen
inline constexpr int16_t kViewTop = 0;
inline constexpr int kViewBaseRow = 120;  // base row of the farthest depth row

inline OffscreenImage viewImage{};

// The low eight bits of the value cut towards zero: -1 shows as 255, 300 as 44. Cut in 32 bits, so
// that a row of them is cut four at a time: a float of magnitude 2^31 or more is a multiple of 256,
// its low byte 0.
inline uint8_t ValueColour(float value) {
#if defined(__wasm__)
  return std::fabs(value) < 0x1p31f ? static_cast<uint8_t>(static_cast<int32_t>(value)) : uint8_t{0};
#else
  return static_cast<uint8_t>(rt::Trunc(value));
#endif
}

// Marks the view image empty and captures it from the screen rectangle (0, 0)-(100, 150).
void MakeViewImage();
// Both flat panels, then DrawColumnView.
void DrawFieldPanels();
// Rebuilds the view image from average, back to front, and shows it at (200, 0).
void DrawColumnView();

}  // namespace noise3d
