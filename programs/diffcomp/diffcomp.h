// diffcomp.h - the diffcomp bench: the same held cells diffused on a randomly rounded byte
// lattice and on a real lattice, with a running mean of the byte lattice; six panels, change
// statistics and a readout of the cell under the mouse pointer.
//
// Owns: its lattice set, the block average, the last key. Calls: the diffusion kernels, the
// screen library, MousePoll, the runtime.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "lattices.h"
#include "runtime.h"

namespace diffcomp {

struct HeldCell {
  int x;
  int y;
  uint8_t value;  // the real lattice holds the same value as a real
};
// Two sources feeding 127 and one cell held at 0.
inline constexpr HeldCell kHeldCells[3] = {{10, 10, 255}, {20, 40, 255}, {30, 20, 128}};

// A panel shows cell (x, y) at column left + y, row top + x.
struct PanelPlace {
  int16_t left;
  int16_t top;
};
inline constexpr int16_t kPanelSide = 64;
inline constexpr PanelPlace kBytePanel{10, 2};
inline constexpr PanelPlace kRealPanel{10, 68};
inline constexpr PanelPlace kMeanPanel{10, 134};
inline constexpr PanelPlace kRealMinusBytePanel{100, 68};
inline constexpr PanelPlace kRealMinusMeanPanel{100, 134};
inline constexpr PanelPlace kByteMinusRoundedRealPanel{190, 68};

inline constexpr uint8_t kTextForeground = 10;
inline constexpr uint8_t kTextBackground = 1;
inline constexpr uint8_t kCrosshairColour = 15;
inline constexpr uint8_t kPauseKey = 'a';
inline constexpr int BlockLength = 60;

inline LatticeSet lattices{1, true};
inline uint8_t lastKey = 0;
inline float blockCount = 0.0f;
inline float blockAverage = 0.0f;

inline ByteLatticePair& BytePair() { return lattices.bytePairs[0]; }

// Module start-up: no lattices held, last key and block average 0.
void StartDiffcomp();

// ---- Model ------------------------------------------------------------------------------------

void PlaceHeldCells();

// Per step, current against previous.
struct ByteChange {
  int16_t net;      // NetByteChange
  int16_t largest;  // MaxByteChange
};
ByteChange ByteChanges(const ByteLatticePair& pair);
int16_t NetByteChange(const ByteLatticePair& pair);  // wraps in 16 bits
int16_t MaxByteChange(const ByteLatticePair& pair);
struct RealChange {
  float total;    // TotalRealChange
  float largest;  // MaxRealChange
};
RealChange RealChanges(const RealLatticePair& pair);
float TotalRealChange(const RealLatticePair& pair);
float MaxRealChange(const RealLatticePair& pair);

void StartBlockAverage();
// Folds one step's NetByteChange into the block average; true when it is due to be printed.
bool FoldIntoBlockAverage(int16_t netByteChange);

// ---- Drawing ------------------------------------------------------------------------------------

// Round of a real as a real: the nearest integer, halves to the even one. Adding and taking away
// 2^23 with the sign of r leaves r rounded to an integer in the nearest-even mode, with no library
// call and in vector lanes; reals of 2^23 and more are integers already.
inline float RoundedReal(float r) {
  constexpr float kShift = 8388608.0f;
  const float shift = std::copysign(kShift, r);
  return std::fabs(r) < kShift ? (r + shift) - shift : r;
}

// Colour indices of the panels: the low 8 bits of the integer, no clamping. Every value cut here
// lies far inside 32 bits (lattice values lie in 0 .. 255), so the cut is a 32-bit conversion,
// which the vector unit has.
inline uint8_t CutColour(double v) { return static_cast<uint8_t>(static_cast<int32_t>(v)); }
inline uint8_t RealColour(float r) { return CutColour(r); }
inline uint8_t RealMinusByteColour(float r, uint8_t b) { return CutColour((static_cast<double>(r) - b) * 64.0); }
inline uint8_t RealMinusMeanColour(float r, float m) { return CutColour((static_cast<double>(r) - m) * 128.0); }
// b - Round(r) is a whole number, so only its low 8 bits count: unsigned arithmetic wraps to them.
inline uint8_t ByteMinusRoundedRealColour(uint8_t b, float r) {
  const auto rounded = static_cast<uint32_t>(static_cast<int32_t>(RoundedReal(r)));
  return static_cast<uint8_t>((b - rounded) * 40u);
}

void DrawPanels();

// What the readout shows with the pointer at screen pixel (px, py).
struct ProbeLines {
  bool overPanel = false;
  std::string_view line1;
  std::string_view line2;
  double value = 0.0;
};
ProbeLines ProbeAt(int px, int py);

// Reads the mouse, puts the crosshair back on top, prints the readout of the cell under it.
void ProbeReadout();
// The texts of the readout and the statistics are drawn again only where they change; after
// anything else has drawn over them (a cleared screen), they must all be drawn afresh.
void ForgetShownTexts();
// Prints the four change statistics of the last step and, when due, the block average.
void ShowStatistics();

// ---- Loop ---------------------------------------------------------------------------------------

// One step: the three lattice updates with a readout before each and after the last, the panels,
// the statistics.
void RunStep();
// Until Escape is read; Space restarts the mean, "a" pauses until the next key.
void RunMainLoop();
// Start-up, main loop, shut-down; ends the program with exit code 0.
void DiffcompMain();

}  // namespace diffcomp
