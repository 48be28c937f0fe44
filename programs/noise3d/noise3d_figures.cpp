// noise3d's figures: one row per step, written at the key test that follows the step.
#include "noise3d_figures.h"

#include <cmath>
#include <cstdint>

#include "figures.h"
#include "noise_model.h"

namespace noise3d {

namespace {

constexpr const char* kHeader = "step [steps],field_rms [cell value],average_rms [cell value],count [fields]";
constexpr double kInteriorCells = (kLatticeSide - 2) * (kLatticeSide - 2);

// A step exchanges field and scratch; a key test with `field` where it was (a pause) writes no row.
figures::StepWatch<const void*> watch{nullptr};

void WriteRow() {
  if (!watch.Stepped(field) || !watch.RowDue()) {
    return;
  }
  const NoiseFigures f = ComputeNoiseFigures();
  figures::Row row;
  row.Add(watch.Step()).Add(f.fieldRms).Add(f.averageRms).Add(f.count).End();
}

}  // namespace

FIGURES_VECTOR_CLONES NoiseFigures ComputeNoiseFigures() {
  double fieldSquares = 0.0;
  double averageSquares = 0.0;
  for (int y = 1; y < kGridLast; ++y) {
    const float* fieldRow = field->cells + kLatticeSide * y;
    const float* averageRow = average->cells + kLatticeSide * y;
    for (int x = 1; x < kGridLast; ++x) {
      fieldSquares += static_cast<double>(fieldRow[x]) * fieldRow[x];
      averageSquares += static_cast<double>(averageRow[x]) * averageRow[x];
    }
  }
  return {std::sqrt(fieldSquares / kInteriorCells), std::sqrt(averageSquares / kInteriorCells), averageCount};
}

void RegisterNoiseFigures() {
  watch = figures::StepWatch<const void*>{nullptr};
  figures::Register(kHeader, WriteRow);
}

}  // namespace noise3d
