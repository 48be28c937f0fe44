// wave_model.h - the wave tank: two integer lattices advanced by a damped leapfrog scheme, two
// sine-driven sources, the shields and the disc stamp. No screen calls.
//
// Owns: `tank` (the single tank state), the ring shield's cell list and the vector unit the steps
// run on. Calls: the runtime
// (random draws, truncation, memory blocks). The lattice layout and sizes come from
// tank_settings.h, so the same code is wave100's or wave320's.
#pragma once

#include <cstdint>

#include "runtime.h"
#include "tank_settings.h"

namespace wave {

using Cell = TankSettings::Cell;

inline constexpr int kTankWidth = TankSettings::kWidth;
inline constexpr int kTankHeight = TankSettings::kHeight;
inline constexpr int kTankCells = kTankWidth * kTankHeight;
inline constexpr uint32_t kGridBytes = kTankCells * sizeof(Cell);  // 20000 or 64000

// The layout's outer index and its inner, contiguous one: x and y in wave100, y and x in wave320.
// The order of visits of a step follows the layout.
inline constexpr int kMajorCount = TankSettings::kColumnMajor ? kTankWidth : kTankHeight;
inline constexpr int kMinorCount = TankSettings::kColumnMajor ? kTankHeight : kTankWidth;

struct WaveGrid {
  Cell cells[kTankCells];
};
static_assert(sizeof(WaveGrid) == kGridBytes);

inline constexpr int CellIndex(int x, int y) {
  return TankSettings::kColumnMajor ? kTankHeight * x + y : kTankWidth * y + x;
}
inline Cell& CellAt(WaveGrid& grid, int x, int y) { return grid.cells[CellIndex(x, y)]; }
inline Cell CellAt(const WaveGrid& grid, int x, int y) { return grid.cells[CellIndex(x, y)]; }

// The cell at scene position (u, v): wave100 places its sources and shields at (u, v), wave320
// at (v, u).
inline constexpr int SceneIndex(int u, int v) { return TankSettings::kMirrored ? CellIndex(v, u) : CellIndex(u, v); }

inline constexpr int kHighClamp = 127;
inline constexpr int kLowClamp = TankSettings::kLowClamp;

// The stamp never reaches the two outermost rings of cells.
inline constexpr int kStampLeft = 2;
inline constexpr int kStampTop = 2;
inline constexpr int kStampRight = kTankWidth - 3;
inline constexpr int kStampBottom = kTankHeight - 3;

// Scene positions of the two sources and of the wall shield (x from kWallFirst to kWallLast at
// row kWallRow); the ring: 1001 points at radius 40 around (50, 50).
inline constexpr int kSourceA[2] = {40, 50};
inline constexpr int kSourceB[2] = {60, 50};
inline constexpr int kWallFirst = 30;
inline constexpr int kWallLast = 70;
inline constexpr int kWallRow = 70;
inline constexpr int kRingPoints = 1001;

// One complete time step of `tank`.
using StepMethod = void (*)();

struct WaveTank {
  WaveGrid* current = nullptr;   // the present level: drawn and stamped
  WaveGrid* previous = nullptr;  // one step earlier; a step writes the next level here, then swaps
  double phase = 0.0;            // of the sources, radians; never reduced
  int16_t dampingDivisor = 32;   // "Amorti": 2, 4, 8, 16, 32 or 64
  double amplitude = 127.0;      // "aMplitude max": a whole number 0..128
  double pulsation = 0.5;        // "Pulsation": phase increment per step
  int16_t radius = 10;           // "Rayon": stamp size 1..31
  int16_t shieldMode = 0;        // "Bouclier": 0 none, 1 wall, 2 ring
  StepMethod method = nullptr;   // run once per loop pass
};

inline WaveTank tank;

void StepFourRandom();
void StepEightRandom();
void StepFour();
void StepEight();

struct MethodEntry {
  StepMethod step;
  const char* name;  // 14 characters, so that each name covers the one before on the panel
};
inline constexpr int kMethodCount = 4;
extern const MethodEntry methodTable[kMethodCount];

// Drives the two source cells of `current` (a step calls it after the swap).
void ApplySources();
// Zeroes the cells of the shield `shieldMode` in `current` (a step calls it after the sources).
void ApplyShield();

// A disc of radius r div 2 centred on (cx, cy), limited to the stamp bounds. wave100 adds
// TankSettings::kStampGain * (d^2 - q) to each cell and clamps to -127..127; wave320 sets the
// cells to 127.
void StampDisc(int16_t cx, int16_t cy, int16_t r);

// Module start-up: `tank` to its start values without lattices, `method` StepFourRandom.
void StartWaveTank();
// The unit the steps run on, set by the program's start (one not built or not run here gives Plain, the reference
// loops); every unit gives the same levels and draws the same numbers.
void SetWaveUnit(rt::VectorUnit unit);
rt::VectorUnit WaveUnit();
// Takes the two lattice blocks, clears both, puts wave100's centre impulse into `current` and
// sets the phase to 0.
void TakeGrids();
// Gives both blocks back.
void ReleaseGrids();

}  // namespace wave
