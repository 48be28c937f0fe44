// diffvar's figures: one row per step, written at the key test that follows the step.
#include "diffvar_figures.h"

#include <cmath>

#include "diffvar.h"
#include "figures.h"

namespace diffvar {
namespace {

constexpr const char* kHeader =
    "step [steps],"
    "random_round_mean_error [cell value],random_round_rms_error [cell value],"
    "round_down_mean_error [cell value],round_down_rms_error [cell value],"
    "round_half_up_mean_error [cell value],round_half_up_rms_error [cell value],"
    "mean_plus_one_mean_error [cell value],mean_plus_one_rms_error [cell value],"
    "real_mean [cell value]";

constexpr double kFreeCells = (kLastInterior - kFirstInterior + 1) * (kLastInterior - kFirstInterior + 1) - 1;

figures::StepWatch<int16_t> watch{0};  // the step counter moves on at every step

void WriteRow() {
  if (!watch.Stepped(stepCount)) {
    return;
  }
  const Figures f = ComputeFigures();
  figures::Row row;
  row.Add(watch.Step());
  for (const RuleError& rule : f.rules) {
    row.Add(rule.mean).Add(rule.rms);
  }
  row.Add(f.realMean).End();
}

}  // namespace

FIGURES_VECTOR_CLONES Figures ComputeFigures() {
  const float* real = lattices.realPair.current->cells;
  Figures f{};
  // The source adds 0 to every error: each byte lattice holds 255 there and the real one 255.0;
  // it is taken out of the real lattice's sum afterwards. The interior rows are summed whole, in
  // 4-byte reals, their border cells adding 0 (all lattices hold 0 there); the rows in 8-byte ones.
  double realSum = 0.0;
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    float rowSum = 0.0f;
    for (int x = 0; x < kLatticeSide; ++x) rowSum += real[CellIndex(x, y)];
    realSum += rowSum;
  }
  for (int k = 0; k < 4; ++k) {
    const uint8_t* bytes = lattices.bytePairs[k].current->cells;
    double sum = 0.0;
    double squares = 0.0;
    for (int y = kFirstInterior; y <= kLastInterior; ++y) {
      float rowSum = 0.0f;
      float rowSquares = 0.0f;
      for (int x = 0; x < kLatticeSide; ++x) {
        const int i = CellIndex(x, y);
        const float e = static_cast<float>(bytes[i]) - real[i];
        rowSum += e;
        rowSquares += e * e;
      }
      sum += rowSum;
      squares += rowSquares;
    }
    f.rules[k] = {sum / kFreeCells, std::sqrt(squares / kFreeCells)};
  }
  f.realMean = (realSum - real[CellIndex(kSourceX, kSourceY)]) / kFreeCells;
  return f;
}

void RegisterFigures() {
  watch = figures::StepWatch<int16_t>{0};
  figures::Register(kHeader, WriteRow);
}

}  // namespace diffvar
