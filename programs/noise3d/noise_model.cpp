// The noise field: its blocks, the noise, the smoothing and the running average.
#include "noise_model.h"

#include <new>
#include <utility>

#include "kernel_units.h"
#include "noise_kernels.h"
#include "runtime.h"

namespace noise3d {

namespace {

rt::VectorUnit unit = rt::VectorUnit::Plain;
const NoiseKernels* chosenKernels = nullptr;
kernel_units::Family* const family = kernel_units::Register("noise", SetNoiseUnit);

// The kernels of the chosen unit, or null for the plain loops; each call counts one kernel call.
const NoiseKernels* Kernels() {
  kernel_units::Count(family, unit);
  return chosenKernels;
}

RealGrid* TakeGrid() { return ::new (rt::GetMem(kRealGridBytes)) RealGrid; }

void ZeroGrid(RealGrid& grid) {
  for (float& cell : grid.cells) {
    cell = 0.0f;
  }
}

void GiveBack(RealGrid*& grid) {
  if (grid != nullptr) {
    rt::FreeMem(grid, kRealGridBytes);
    grid = nullptr;
  }
}

}  // namespace

void InitModel() {
  field = TakeGrid();
  scratch = TakeGrid();
  average = TakeGrid();
  ZeroGrid(*field);
  ZeroGrid(*scratch);
  ZeroGrid(*average);
  averageCount = 0.0f;
}

void SetNoiseUnit(rt::VectorUnit vectorUnit) {
  chosenKernels = rt::VectorUnitRuns(vectorUnit) ? VectorKernels(vectorUnit) : nullptr;
  unit = chosenKernels != nullptr ? vectorUnit : rt::VectorUnit::Plain;
}
rt::VectorUnit NoiseUnit() { return unit; }

void AddNoise() {
  if (const NoiseKernels* kernels = Kernels()) {
    kernels->addNoise();
    return;
  }
  RealGrid& f = *field;
  // The reals as the vector kernels take them: rows of four chunks of 16 cells (noise_kernels.h).
  rt::DrawGroups<uint64_t> draws;
  uint64_t words[rt::kDrawLanes];
  for (int y = 1; y < kGridLast; ++y) {
    for (int c = 0; c < kRowChunks; ++c) {
      draws.TakeBlock(words);
      for (int k = 0; k < kChunkReals; ++k) {
        const int x = 1 + kChunkReals * c + k;
        if (x >= kGridLast) break;
        const double r = rt::RealBitsOfBlock(words, k) * (1.0 / 4294967296.0);
        f.At(x, y) = static_cast<float>((r - 0.5) * 128.0 + f.At(x, y));
      }
    }
  }
  draws.Save();
}

void Smooth() {
  if (const NoiseKernels* kernels = Kernels()) {
    kernels->smooth();
    std::swap(field, scratch);
    return;
  }
  const RealGrid& f = *field;
  RealGrid& s = *scratch;
  // Each cell reads only field and writes only scratch, so the visiting order does not change
  // the result; rows outer keeps the reads contiguous. The sum runs in double, in this order.
  for (int y = 1; y < kGridLast; ++y) {
    for (int x = 1; x < kGridLast; ++x) {
      const double sum = static_cast<double>(f.At(x, y + 1)) + f.At(x, y - 1) + f.At(x + 1, y) + f.At(x - 1, y) +
                         f.At(x + 1, y + 1) + f.At(x + 1, y - 1) + f.At(x - 1, y + 1) + f.At(x - 1, y - 1);
      s.At(x, y) = static_cast<float>(sum * 0.125);
    }
  }
  std::swap(field, scratch);
}

void AccumulateAverage() {
  if (const NoiseKernels* kernels = Kernels()) {
    kernels->accumulate();
    averageCount = static_cast<float>(averageCount + 1.0);
    return;
  }
  const RealGrid& f = *field;
  RealGrid& a = *average;
  const double count = averageCount;
  const double divisor = count + 1.0;
  // Cells are independent: one pass over the block, edge included.
  for (int i = 0; i < kLatticeCells; ++i) {
    a.cells[i] = static_cast<float>((count * a.cells[i] + f.cells[i]) / divisor);
  }
  averageCount = static_cast<float>(divisor);
}

void FreeModel() {
  GiveBack(field);
  GiveBack(scratch);
  GiveBack(average);
}

}  // namespace noise3d
