// noise3d's pictures: the two flat panels and the oblique column view.
#include "noise_views.h"

#include <algorithm>
#include <cstring>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "noise_model.h"

namespace noise3d {

void MakeViewImage() {
  viewImage.pixels = nullptr;
  CaptureImage(0, 0, kViewWidth - 1, kViewHeight - 1, viewImage);
}

void DrawFieldPanels() {
  const RealGrid& a = *average;
  const RealGrid& f = *field;
  // Each lattice column x is a screen row of both panels, made in full and then plotted.
  constexpr int kRun = kGridLast - 1;
  uint8_t averageRow[kRun];
  uint8_t fieldRow[kRun];
  for (int16_t x = 1; x < kGridLast; ++x) {
    for (int y = 1; y < kGridLast; ++y) {
      averageRow[y - 1] = ValueColour(a.At(x, y));
      fieldRow[y - 1] = ValueColour(f.At(x, y));
    }
    PlotRow(1, x, averageRow, kRun);
    PlotRow(kFieldPanelLeft + 1, x, fieldRow, kRun);
  }
  DrawColumnView();
}

// Out of line: inlined, it joins the loop that polls, which the page instruments to yield, a
// function V8 compiles worse.
[[gnu::noinline]] void DrawColumnView() {
  const RealGrid& a = *average;
  uint8_t* const pixels = viewImage.pixels;
  const int width = viewImage.width;
  const int64_t lastRow = viewImage.height - 1;
  std::memset(pixels, 0, static_cast<size_t>(width) * viewImage.height);

  // The odd lattice columns are the depth rows; each lies one pixel right of and below the one
  // behind it, and nearer rows hide what farther rows draw in the same pixels. The picture is
  // the one painting far to near gives, but built near to far so that each pixel is written at
  // most once: every nearer column reaches down past the base of any farther one in its image
  // column, so what they cover there is one run from the highest of their tops to that base.
  // Pixels outside the image are dropped: the nearest row's base (row 151, only ever the black
  // of the edge) and columns rising past row 0.
#if defined(__wasm_simd128__)
  // In the page the heights and colours of all the depth rows' cells come first, four at a time
  // (the odd x of a lattice row are every other float), as V8 makes each scalar cut a long run of
  // instructions. A height is Trunc(value + 128.0) held to -1 .. 400, which draws the same column:
  // below 0 none, from 302 up one reaching row 0; a NaN gives -1, as Trunc's x86 cut of it does
  // (pmax and pmin are std::max and std::min, NaN included).
  constexpr int kDepths = kLatticeSide / 2;
  int32_t heights[kLatticeSide][kDepths];
  uint8_t colours[kLatticeSide][kDepths];
  for (int y = 0; y < kLatticeSide; ++y) {
    const float* row = &a.cells[CellIndex(0, y)];
    for (int depth = 0; depth < kDepths; depth += 4, row += 8) {
      const v128_t value = wasm_i32x4_shuffle(wasm_v128_load(row), wasm_v128_load(row + 4), 1, 3, 5, 7);
      const auto height = [](v128_t half) {
        const v128_t sum = wasm_f64x2_add(wasm_f64x2_promote_low_f32x4(half), wasm_f64x2_splat(128.0));
        const v128_t held = wasm_f64x2_pmin(wasm_f64x2_pmax(wasm_f64x2_splat(-1.0), sum), wasm_f64x2_splat(400.0));
        return wasm_i32x4_trunc_sat_f64x2_zero(held);
      };
      const v128_t low = height(value);
      const v128_t high = height(wasm_i32x4_shuffle(value, value, 2, 3, 2, 3));
      wasm_v128_store(&heights[y][depth], wasm_i32x4_shuffle(low, high, 0, 1, 4, 5));
      // ValueColour, four at a time.
      const v128_t inRange = wasm_f32x4_lt(wasm_f32x4_abs(value), wasm_f32x4_splat(0x1p31f));
      const v128_t colour = wasm_v128_and(wasm_i32x4_trunc_sat_f32x4(value), inRange);
      wasm_v128_store32_lane(&colours[y][depth],
                             wasm_i8x16_shuffle(colour, colour, 0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    }
  }
#endif
  int64_t coveredFrom[kViewWidth];
  for (int64_t& row : coveredFrom) {
    row = lastRow + 1;
  }
  for (int x = kLatticeSide - 1; x >= 1; x -= 2) {
    const int depth = x / 2;
    const int64_t base = kViewBaseRow + depth;
    for (int y = 0; y < kLatticeSide; ++y) {
#if defined(__wasm_simd128__)
      const int64_t t = heights[y][depth];
#else
      const float value = a.At(x, y);
      const int64_t t = rt::Trunc(value + 128.0);
#endif
      if (t < 0) {
        continue;
      }
      const int u = y + depth;
      const int64_t top = std::max<int64_t>(base - t / 2, 0);
      const int64_t bottom = std::min({base, lastRow, coveredFrom[u] - 1});
#if defined(__wasm_simd128__)
      const uint8_t colour = colours[y][depth];
#else
      const uint8_t colour = ValueColour(value);
#endif
      uint8_t* pixel = pixels + width * top + u;
      for (int64_t row = top; row <= bottom; ++row, pixel += width) {
        *pixel = colour;
      }
      coveredFrom[u] = std::min(coveredFrom[u], top);
    }
  }
  ShowImage(kViewLeft, kViewTop, viewImage);
}

}  // namespace noise3d
