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
  if (!watch.Stepped(stepCount) || !watch.RowDue()) {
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
  const RealGrid& real = *lattices.realPair.current;
  Figures f{};
  // The source adds 0 to every error: each byte lattice holds 255 there and the real one 255.0;
  // it is taken out of the real lattice's sum afterwards. The border cells add 0 too: all
  // lattices hold 0 there.
  for (int k = 0; k < 4; ++k) {
    double sum = 0.0;
    double squares = 0.0;
    ErrorSums(*lattices.bytePairs[k].current, real, sum, squares);
    f.rules[k] = {sum / kFreeCells, std::sqrt(squares / kFreeCells)};
  }
  f.realMean = (RealSum(real) - real.At(kSourceX, kSourceY)) / kFreeCells;
  return f;
}

void RegisterFigures() {
  watch = figures::StepWatch<int16_t>{0};
  figures::Register(kHeader, WriteRow);
}

}  // namespace diffvar
