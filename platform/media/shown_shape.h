// shown_shape.h - the picture at a whole scale in square pixels, as the window shows it: 320N wide
// and 240N high in the VGA monitor's 4:3 shape (200N with square pixels), each picture row
// repeated as evenly as whole rows allow. The one rule of the window's scaler, the screenshots and
// the recordings (the page's worker takes its rows from here too).
#pragma once

#include "pc.h"

namespace media {

// The shown height of the picture at `scale`: 240N for 4:3, 200N with square pixels.
constexpr int ShownHeight(int scale, bool squarePixels) {
  return (squarePixels ? pc::kScreenHeight : pc::kScreenHeight * 6 / 5) * scale;
}

// The picture row shown at row `shownRow` of a picture `shownHeight` rows high.
constexpr int PictureRowOf(int shownRow, int shownHeight) { return shownRow * pc::kScreenHeight / shownHeight; }

// The picture column shown at column `shownColumn` of a picture `shownWidth` columns wide.
constexpr int PictureColumnOf(int shownColumn, int shownWidth) { return shownColumn * pc::kScreenWidth / shownWidth; }

}  // namespace media
