// Tank state, sources, shields, the disc stamp and the lattice blocks.
#include "wave_model.h"

#include <cmath>
#include <cstring>

#include "runtime.h"

namespace wave {

namespace {

// The ring's cells depend on nothing that changes, so they are traced once at start-up instead
// of with 2002 sines and cosines at every step.
int ringCells[kRingPoints];

}  // namespace

void StartWaveTank() {
  tank = WaveTank{};
  tank.method = StepFourRandom;
  for (int k = 0; k < kRingPoints; ++k) {
    const double t = k * 0.01;
    const int a = static_cast<int>(rt::Trunc(std::sin(t) * 40 + 50));
    const int b = static_cast<int>(rt::Trunc(std::cos(t) * 40 + 50));
    ringCells[k] = SceneIndex(a, b);
  }
}

void TakeGrids() {
  tank.current = static_cast<WaveGrid*>(rt::GetMem(kGridBytes));
  tank.previous = static_cast<WaveGrid*>(rt::GetMem(kGridBytes));
  std::memset(tank.current, 0, kGridBytes);
  std::memset(tank.previous, 0, kGridBytes);
  if constexpr (TankSettings::kCentreImpulse) {
    CellAt(*tank.current, 50, 50) = 127;
  }
  tank.phase = 0.0;
}

void ReleaseGrids() {
  if (tank.current != nullptr) {
    rt::FreeMem(tank.current, kGridBytes);
    tank.current = nullptr;
  }
  if (tank.previous != nullptr) {
    rt::FreeMem(tank.previous, kGridBytes);
    tank.previous = nullptr;
  }
}

void ApplySources() {
  // At amplitude 0 the phase stands still and the source cells evolve like any other cell.
  if (tank.amplitude == 0.0) return;
  const int v = static_cast<int>(rt::Trunc(std::sin(tank.phase) * tank.amplitude));
  // wave320 keeps the low 8 bits: 128 becomes -128.
  const Cell value = static_cast<Cell>(v);
  tank.current->cells[SceneIndex(kSourceA[0], kSourceA[1])] = value;
  tank.current->cells[SceneIndex(kSourceB[0], kSourceB[1])] = value;
  tank.phase = tank.phase + tank.pulsation;
}

void ApplyShield() {
  Cell* cells = tank.current->cells;
  switch (tank.shieldMode) {
    case 1:
      for (int u = kWallFirst; u <= kWallLast; ++u) cells[SceneIndex(u, kWallRow)] = 0;
      break;
    case 2:
      for (int k = 0; k < kRingPoints; ++k) cells[ringCells[k]] = 0;
      break;
    default:
      break;
  }
}

namespace {

template <class Store>
void ForDiscCells(int cx, int cy, int r, Store store) {
  if (r < 0) return;
  const int d = r / 2;
  for (int i = 0; i <= r; ++i) {
    const int x = cx + i - d;
    if (x < kStampLeft || x > kStampRight) continue;
    for (int j = 0; j <= r; ++j) {
      const int y = cy + j - d;
      if (y < kStampTop || y > kStampBottom) continue;
      const int q = (i - d) * (i - d) + (j - d) * (j - d);
      if (q < d * d) store(CellAt(*tank.current, x, y), d * d - q);
    }
  }
}

}  // namespace

void StampDisc(int16_t cx, int16_t cy, int16_t r) {
  if constexpr (TankSettings::kBumpStamp) {
    ForDiscCells(cx, cy, r, [](Cell& cell, int height) {
      const int w = cell + TankSettings::kStampGain * height;
      cell = static_cast<Cell>(w > -127 && w < 127 ? w : (w < 0 ? -127 : 127));
    });
  } else {
    ForDiscCells(cx, cy, r, [](Cell& cell, int) { cell = 127; });
  }
}

}  // namespace wave
