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

constexpr int kSource = CellIndex(kSourceX, kSourceY);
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

Figures ComputeFigures() {
  const float* real = lattices.realPair.current->cells;
  const uint8_t* bytes[4];
  for (int k = 0; k < 4; ++k) bytes[k] = lattices.bytePairs[k].current->cells;
  double sum[4] = {};
  double squares[4] = {};
  double realSum = 0.0;
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = kFirstInterior; x <= kLastInterior; ++x) {
      const int i = CellIndex(x, y);
      if (i == kSource) continue;
      const double r = real[i];
      realSum += r;
      for (int k = 0; k < 4; ++k) {
        const double e = bytes[k][i] - r;
        sum[k] += e;
        squares[k] += e * e;
      }
    }
  }
  Figures f{};
  for (int k = 0; k < 4; ++k) {
    f.rules[k] = {sum[k] / kFreeCells, std::sqrt(squares[k] / kFreeCells)};
  }
  f.realMean = realSum / kFreeCells;
  return f;
}

void RegisterFigures() {
  watch = figures::StepWatch<int16_t>{0};
  figures::Register(kHeader, WriteRow);
}

}  // namespace diffvar
