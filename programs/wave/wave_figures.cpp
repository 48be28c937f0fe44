// The wave tank's figures: one row per step, written at the key test that follows the step.
#include "wave_figures.h"

#include "figures.h"
#include "wave_kernels.h"
#include "wave_model.h"

namespace wave {

namespace {

constexpr const char* kHeader =
    "step [steps],method [index],damping_divisor [1],amplitude [cell value],kinetic [cell value^2],"
    "potential [cell value^2],energy [cell value^2],pulsation [radians/step],disc_size [cells],shield [0 = none; 1 = "
    "wall; 2 = ring]";

// A step exchanges the lattices; a key test with `current` where it was (a pause) writes no row.
figures::StepWatch<const WaveGrid*> watch{nullptr};

void WriteRow() {
  if (!watch.Stepped(tank.current) || !watch.RowDue()) {
    return;
  }
  const WaveEnergy energy = ComputeWaveEnergy();
  figures::Row row;
  row.Add(watch.Step())
      .Add(int64_t{CurrentMethodIndex()})
      .Add(int64_t{tank.dampingDivisor})
      .Add(tank.amplitude)
      .Add(energy.kinetic)
      .Add(energy.potential)
      .Add(energy.kinetic + energy.potential)
      .Add(tank.pulsation)
      .Add(int64_t{tank.radius})
      .Add(int64_t{tank.shieldMode})
      .End();
}

}  // namespace

WaveEnergy ComputeWaveEnergy() {
  if (const WaveKernels* kernels = CurrentKernels()) {
    WaveEnergy energy;
    kernels->energy(energy.kinetic, energy.potential);
    return energy;
  }
  const Cell* now = tank.current->cells;
  const Cell* before = tank.previous->cells;
  int64_t kinetic = 0;
  int64_t potential = 0;
  // Line by line along the layout's contiguous index: one line's sums fit in 32 bits. Every
  // difference fits 16 bits, so the squares are sums of 16-bit products (the vector unit's
  // multiply-add).
  for (int major = 0; major < kMajorCount; ++major) {
    const Cell* line = now + major * kMinorCount;
    const Cell* lineBefore = before + major * kMinorCount;
    const Cell* nextLine = major + 1 < kMajorCount ? line + kMinorCount : line;  // the last pairs with itself: 0
    int32_t lineKinetic = 0;
    int32_t linePotential = 0;
    for (int minor = 0; minor < kMinorCount; ++minor) {
      const auto moved = static_cast<int16_t>(line[minor] - lineBefore[minor]);
      const auto across = static_cast<int16_t>(line[minor] - nextLine[minor]);
      lineKinetic += moved * moved;
      linePotential += across * across;
    }
    for (int minor = 0; minor + 1 < kMinorCount; ++minor) {
      const auto along = static_cast<int16_t>(line[minor] - line[minor + 1]);
      linePotential += along * along;
    }
    kinetic += lineKinetic;
    potential += linePotential;
  }
  return {kinetic, potential};
}

int CurrentMethodIndex() {
  for (int k = 0; k < kMethodCount; ++k) {
    if (methodTable[k].step == tank.method) return k;
  }
  return -1;
}

void RegisterWaveFigures() {
  watch = figures::StepWatch<const WaveGrid*>{nullptr};
  figures::Register(kHeader, WriteRow);
}

}  // namespace wave
