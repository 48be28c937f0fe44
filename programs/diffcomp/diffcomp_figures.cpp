// diffcomp's figures: one row per step, written at the key test that follows the step.
#include "diffcomp_figures.h"

#include <algorithm>
#include <cmath>

#include "diffcomp.h"
#include "figures.h"

namespace diffcomp {
namespace {

constexpr const char* kHeader =
    "step [steps],mean_abs_real_minus_byte [cell value],largest_abs_real_minus_byte [cell value],"
    "mean_abs_real_minus_mean [cell value],net_byte_change [cell value],max_byte_change [cell value],"
    "total_real_change [cell value],max_real_change [cell value],mean_count [steps]";

constexpr bool IsHeld(int i) {
  for (const HeldCell& held : kHeldCells) {
    if (CellIndex(held.x, held.y) == i) return true;
  }
  return false;
}
constexpr double kFreeCells = (kLastInterior - kFirstInterior + 1) * (kLastInterior - kFirstInterior + 1) - 3;

// blockCount moves on at every step (1, 2, ... 60, 1, ...); a pause leaves it.
figures::StepWatch<float> watch{0.0f};

void WriteRow() {
  if (!watch.Stepped(blockCount)) {
    return;
  }
  const Figures f = ComputeFigures();
  figures::Row row;
  row.Add(watch.Step())
      .Add(f.meanRealMinusByte)
      .Add(f.largestRealMinusByte)
      .Add(f.meanRealMinusMean)
      .Add(int64_t{f.netByteChange})
      .Add(int64_t{f.maxByteChange})
      .Add(double{f.totalRealChange})
      .Add(double{f.maxRealChange})
      .Add(int64_t{f.meanCount})
      .End();
}

}  // namespace

Figures ComputeFigures() {
  const uint8_t* bytes = BytePair().current->cells;
  const float* real = lattices.realPair.current->cells;
  const float* mean = lattices.mean->cells;
  double byteSum = 0.0;
  double byteLargest = 0.0;
  double meanSum = 0.0;
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = kFirstInterior; x <= kLastInterior; ++x) {
      const int i = CellIndex(x, y);
      if (IsHeld(i)) continue;
      const double r = real[i];
      const double toByte = std::fabs(r - bytes[i]);
      byteSum += toByte;
      byteLargest = std::max(byteLargest, toByte);
      meanSum += std::fabs(r - mean[i]);
    }
  }
  const ByteChange byteChange = ByteChanges(BytePair());
  const RealChange realChange = RealChanges(lattices.realPair);
  return {byteSum / kFreeCells, byteLargest, meanSum / kFreeCells, byteChange.net,
          byteChange.largest,   realChange.total, realChange.largest, lattices.meanCount};
}

void RegisterFigures() {
  watch = figures::StepWatch<float>{0.0f};
  figures::Register(kHeader, WriteRow);
}

}  // namespace diffcomp
