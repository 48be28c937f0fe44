// diffcomp.h - the diffcomp bench: the same held cells diffused on a randomly rounded byte
// lattice and on a real lattice, with a running mean of the byte lattice; six panels, change
// statistics and a readout of the cell under the mouse pointer.
//
// Owns: its lattice set, the block average, the last key. Calls: the diffusion kernels, the
// screen library, MousePoll, the runtime.
#pragma once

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
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kSpace = 32;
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
int16_t NetByteChange(const ByteLatticePair& pair);  // wraps in 16 bits
int16_t MaxByteChange(const ByteLatticePair& pair);
float TotalRealChange(const RealLatticePair& pair);
float MaxRealChange(const RealLatticePair& pair);

void StartBlockAverage();
// Folds one step's NetByteChange into the block average; true when it is due to be printed.
bool FoldIntoBlockAverage(int16_t netByteChange);

// ---- Drawing ------------------------------------------------------------------------------------

// Colour indices of the panels: the low 8 bits of the integer, no clamping.
inline uint8_t RealColour(float r) { return static_cast<uint8_t>(rt::Trunc(r)); }
inline uint8_t RealMinusByteColour(float r, uint8_t b) {
  return static_cast<uint8_t>(rt::Trunc((static_cast<double>(r) - b) * 64.0));
}
inline uint8_t RealMinusMeanColour(float r, float m) {
  return static_cast<uint8_t>(rt::Trunc((static_cast<double>(r) - m) * 128.0));
}
inline uint8_t ByteMinusRoundedRealColour(uint8_t b, float r) {
  return static_cast<uint8_t>(rt::Trunc(static_cast<double>(b - rt::Round(r)) * 40.0));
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
