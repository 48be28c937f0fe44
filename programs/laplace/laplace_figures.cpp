// laplace's figures: one row per relaxation step, written at the key test that follows it. The
// run column counts the runs: 0 is the title's, 1 the first "lance" and so on.
#include "laplace_figures.h"

#include <algorithm>

#include "figures.h"
#include "lattice.h"
#include "loop.h"
#include "relax_kernels.h"

namespace laplace {
namespace {

constexpr const char* kHeader =
    "step [steps],run [0 = title],label [steps],largest_change [cell value],mean_change [cell value],"
    "mean_value [cell value],free_cells [cells]";

// A step exchanges the lattices; a key test with `current` where it was (the drop of the key
// after a run, the drawing tool) writes no row but ends the run.
figures::StepWatch<const uint8_t*> watch{nullptr};
int64_t run = 0;
bool inRun = true;

void WriteRow() {
  if (!watch.Stepped(current)) {
    inRun = false;
    return;
  }
  if (!inRun && !watch.Again()) {  // the help's row of a standing lattice starts no run
    inRun = true;
    ++run;
  }
  if (!watch.RowDue()) return;
  const Figures f = ComputeFigures();
  figures::Row row;
  // The label shows the counter as it was before the step raised it.
  row.Add(watch.Step())
      .Add(run)
      .Add(int64_t{static_cast<int16_t>(stepCounter - 1)})
      .Add(int64_t{f.largestChange})
      .Add(f.meanChange)
      .Add(f.meanValue)
      .Add(f.freeCells)
      .End();
}

// One row's sums, cells `from` to `to` inclusive. Held cells never change in a step (the cell
// stood in the lattice before it as well), so only the value and the count need the free cells
// picked out. A row's sums fit 16 bits (at most 318 cells of at most 127).
void AddRowPlain(const uint8_t* now, const uint8_t* before, int from, int to, FigureSums& row) {
  uint16_t change = 0;
  uint8_t largest = 0;
  uint16_t value = 0;
  uint16_t cells = 0;
  for (int x = from; x <= to; ++x) {
    const auto d = static_cast<uint8_t>(now[x] > before[x] ? now[x] - before[x] : before[x] - now[x]);
    change = static_cast<uint16_t>(change + d);
    largest = d > largest ? d : largest;
    const uint8_t free = now[x] < kHeldBit ? 1 : 0;
    value = static_cast<uint16_t>(value + (free ? now[x] : 0));
    cells = static_cast<uint16_t>(cells + free);
  }
  row.largest = std::max(row.largest, int{largest});
  row.change += change;
  row.value += value;
  row.cells += cells;
}

}  // namespace

Figures ComputeFigures() {
  const int left = std::max(frame.left + 1, 1);
  const int right = std::min(frame.right - 1, kLatticeWidth - 2);
  const int top = std::max(frame.top + 1, 1);
  const int bottom = std::min(frame.bottom - 1, kLatticeHeight - 2);
  FigureSums all;
  const RelaxKernels* kernels = CurrentKernels();
  if (kernels != nullptr && right - left + 1 >= kernels->vectorBytes) {
    kernels->figureRows(left, right, top, bottom, all);
  } else {
    for (int y = top; y <= bottom; ++y) {
      AddRowPlain(current + CellIndex(0, y), next + CellIndex(0, y), left, right, all);
    }
  }
  const double n = all.cells > 0 ? static_cast<double>(all.cells) : 1.0;
  return {all.largest, static_cast<double>(all.change) / n, static_cast<double>(all.value) / n, all.cells};
}

void RegisterFigures() {
  watch = figures::StepWatch<const uint8_t*>{nullptr};
  run = 0;
  inRun = true;
  figures::Register(kHeader, WriteRow);
}

}  // namespace laplace
