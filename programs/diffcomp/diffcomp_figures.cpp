// diffcomp's figures: one row per step, written at the key test that follows the step.
#include "diffcomp_figures.h"

#include <cmath>

#include "diffcomp.h"
#include "figures.h"

namespace diffcomp {
namespace {

constexpr const char* kHeader =
    "step [steps],mean_abs_real_minus_byte [cell value],largest_abs_real_minus_byte [cell value],"
    "mean_abs_real_minus_mean [cell value],net_byte_change [cell value],max_byte_change [cell value],"
    "total_real_change [cell value],max_real_change [cell value],mean_count [steps]";

constexpr double kFreeCells = (kLastInterior - kFirstInterior + 1) * (kLastInterior - kFirstInterior + 1) - 3;

// blockCount moves on at every step (1, 2, ... 60, 1, ...); a pause leaves it.
figures::StepWatch<float> watch{0.0f};

void WriteRow() {
  if (!watch.Stepped(blockCount) || !watch.RowDue()) {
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

FIGURES_VECTOR_CLONES Figures ComputeFigures() {
  const uint8_t* bytes = BytePair().current->cells;
  const uint8_t* bytesBefore = BytePair().previous->cells;
  const float* real = lattices.realPair.current->cells;
  const float* realBefore = lattices.realPair.previous->cells;
  const float* mean = lattices.mean->cells;
  // One pass over the interior rows, each summed whole in 4-byte reals, the rows in 8-byte ones:
  // their border cells hold 0 in every lattice and add nothing. The held cells are taken out of the
  // differences afterwards: they add nothing to |real - byte| (both lattices hold the same value
  // there), but the mean of their values may differ from it in the last bits.
  double byteSum = 0.0;
  float byteLargest = 0.0f;
  double meanSum = 0.0;
  int32_t net = 0;
  int32_t largestByteChange = 0;
  double realTotal = 0.0;
  float realLargest = 0.0f;
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    float rowByte = 0.0f;
    float rowMean = 0.0f;
    float rowReal = 0.0f;
    int32_t rowNet = 0;
    for (int x = 0; x < kLatticeSide; ++x) {
      const int i = CellIndex(x, y);
      const float toByte = std::fabs(real[i] - static_cast<float>(bytes[i]));
      rowByte += toByte;
      byteLargest = toByte > byteLargest ? toByte : byteLargest;
      rowMean += std::fabs(real[i] - mean[i]);
      const int32_t byteChange = bytes[i] - bytesBefore[i];
      rowNet += byteChange;
      const int32_t size = byteChange < 0 ? -byteChange : byteChange;
      largestByteChange = size > largestByteChange ? size : largestByteChange;
      const float realChange = std::fabs(real[i] - realBefore[i]);
      rowReal += realChange;
      realLargest = realChange > realLargest ? realChange : realLargest;
    }
    byteSum += rowByte;
    meanSum += rowMean;
    realTotal += rowReal;
    net += rowNet;
  }
  for (const HeldCell& held : kHeldCells) {
    const int i = CellIndex(held.x, held.y);
    meanSum -= std::fabs(real[i] - mean[i]);
  }
  return {byteSum / kFreeCells,
          byteLargest,
          meanSum / kFreeCells,
          static_cast<int16_t>(net),
          static_cast<int16_t>(largestByteChange),
          static_cast<float>(realTotal),
          realLargest,
          lattices.meanCount};
}

void RegisterFigures() {
  watch = figures::StepWatch<float>{0.0f};
  figures::Register(kHeader, WriteRow);
}

}  // namespace diffcomp
