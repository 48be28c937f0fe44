// diffcomp's six panels: the three lattices and three difference maps, each 64 x 64, drawn
// transposed, every pixel through PlotPixel.
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "diffcomp.h"
#include "panel_plot.h"
#include "vgascreen.h"

namespace diffcomp {

namespace {

enum Panel { kBytes, kReals, kMean, kRealMinusByte, kRealMinusMean, kByteMinusRoundedReal, kPanelCount };

// The colours of every cell: first in lattice order, then in screen order (panel_plot.h).
uint8_t latticeOrder[kPanelCount][kLatticeCells];
uint8_t screenOrder[kPanelCount][kLatticeCells];

#if defined(__wasm_simd128__)
// The page's colour pass: clang (14) keeps every cut of a double to an integer out of the vector
// lanes, and each with a range test, so the colours are worked out here by hand, sixteen cells at
// a time, with the same roundings as the functions of diffcomp.h (nearest with ties to even is
// RoundedReal).

// The low bytes of the sixteen 4-byte lanes of a, b, c, d in turn.
v128_t LowBytes(v128_t a, v128_t b, v128_t c, v128_t d) {
  const v128_t ab = wasm_i8x16_shuffle(a, b, 0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0);
  const v128_t cd = wasm_i8x16_shuffle(c, d, 0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0);
  return wasm_i64x2_shuffle(ab, cd, 0, 2);
}

// The doubles of a vector of four 4-byte reals or integers, lanes 0, 1 (kHalf 0) or 2, 3 (kHalf 1).
template <int kHalf>
v128_t RealHalf(v128_t reals) {
  return wasm_f64x2_promote_low_f32x4(kHalf == 0 ? reals : wasm_i64x2_shuffle(reals, reals, 1, 1));
}
template <int kHalf>
v128_t IntegerHalf(v128_t integers) {
  return wasm_f64x2_convert_low_i32x4(kHalf == 0 ? integers : wasm_i64x2_shuffle(integers, integers, 1, 1));
}

// (a - b) * scale cut to 4-byte integers, a and b four lanes each given as their two halves.
v128_t CutScaledDifference(v128_t aLow, v128_t aHigh, v128_t bLow, v128_t bHigh, double scale) {
  const v128_t k = wasm_f64x2_splat(scale);
  const v128_t low = wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_mul(wasm_f64x2_sub(aLow, bLow), k));
  const v128_t high = wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_mul(wasm_f64x2_sub(aHigh, bHigh), k));
  return wasm_i64x2_shuffle(low, high, 0, 2);
}

void WorkOutColours(const uint8_t* bytes, const float* reals, const float* mean) {
  const v128_t forty = wasm_i32x4_splat(40);
  for (int i = 0; i < kLatticeCells; i += 16) {
    const v128_t b16 = wasm_v128_load(bytes + i);
    const v128_t bLow = wasm_u16x8_extend_low_u8x16(b16);
    const v128_t bHigh = wasm_u16x8_extend_high_u8x16(b16);
    const v128_t b[4] = {wasm_u32x4_extend_low_u16x8(bLow), wasm_u32x4_extend_high_u16x8(bLow),
                         wasm_u32x4_extend_low_u16x8(bHigh), wasm_u32x4_extend_high_u16x8(bHigh)};
    v128_t real[4], meanColour[4], byteMinusRounded[4], realMinusByte[4], realMinusMean[4];
    for (int j = 0; j < 4; ++j) {
      const v128_t r = wasm_v128_load(reals + i + 4 * j);
      const v128_t m = wasm_v128_load(mean + i + 4 * j);
      real[j] = wasm_i32x4_trunc_sat_f32x4(r);
      meanColour[j] = wasm_i32x4_trunc_sat_f32x4(m);
      byteMinusRounded[j] =
          wasm_i32x4_mul(wasm_i32x4_sub(b[j], wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_nearest(r))), forty);
      const v128_t rLow = RealHalf<0>(r);
      const v128_t rHigh = RealHalf<1>(r);
      realMinusByte[j] = CutScaledDifference(rLow, rHigh, IntegerHalf<0>(b[j]), IntegerHalf<1>(b[j]), 64.0);
      realMinusMean[j] = CutScaledDifference(rLow, rHigh, RealHalf<0>(m), RealHalf<1>(m), 128.0);
    }
    const auto store = [i](Panel panel, const v128_t(&lanes)[4]) {
      wasm_v128_store(latticeOrder[panel] + i, LowBytes(lanes[0], lanes[1], lanes[2], lanes[3]));
    };
    store(kReals, real);
    store(kMean, meanColour);
    store(kByteMinusRoundedReal, byteMinusRounded);
    store(kRealMinusByte, realMinusByte);
    store(kRealMinusMean, realMinusMean);
  }
}
#else
void WorkOutColours(const uint8_t* __restrict bytes, const float* __restrict reals, const float* __restrict mean) {
  // Two passes, one in lanes of 4-byte reals and one in lanes of doubles.
  for (int i = 0; i < kLatticeCells; ++i) {
    latticeOrder[kReals][i] = RealColour(reals[i]);
    latticeOrder[kMean][i] = RealColour(mean[i]);
    latticeOrder[kByteMinusRoundedReal][i] = ByteMinusRoundedRealColour(bytes[i], reals[i]);
  }
  for (int i = 0; i < kLatticeCells; ++i) {
    latticeOrder[kRealMinusByte][i] = RealMinusByteColour(reals[i], bytes[i]);
    latticeOrder[kRealMinusMean][i] = RealMinusMeanColour(reals[i], mean[i]);
  }
}
#endif

}  // namespace

void DrawPanels() {
  const uint8_t* bytes = BytePair().current->cells;
  WorkOutColours(bytes, lattices.realPair.current->cells, lattices.mean->cells);
  panels::Transpose(bytes, screenOrder[kBytes]);
  for (int panel = kReals; panel < kPanelCount; ++panel) panels::Transpose(latticeOrder[panel], screenOrder[panel]);
  panels::Plot<kBytePanel.left, kBytePanel.top>(screenOrder[kBytes]);
  panels::Plot<kRealPanel.left, kRealPanel.top>(screenOrder[kReals]);
  panels::Plot<kMeanPanel.left, kMeanPanel.top>(screenOrder[kMean]);
  panels::Plot<kRealMinusBytePanel.left, kRealMinusBytePanel.top>(screenOrder[kRealMinusByte]);
  panels::Plot<kRealMinusMeanPanel.left, kRealMinusMeanPanel.top>(screenOrder[kRealMinusMean]);
  panels::Plot<kByteMinusRoundedRealPanel.left, kByteMinusRoundedRealPanel.top>(screenOrder[kByteMinusRoundedReal]);
}

}  // namespace diffcomp
