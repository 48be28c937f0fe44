// laplace's figures: one row per relaxation step, written at the key test that follows it. The
// run column counts the runs: 0 is the title's, 1 the first "lance" and so on.
#include "laplace_figures.h"

#include <algorithm>

#include "figures.h"
#include "flow.h"
#include "lattice.h"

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
  if (!inRun) {
    inRun = true;
    ++run;
  }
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

}  // namespace

FIGURES_VECTOR_CLONES Figures ComputeFigures() {
  const int left = std::max(frame.left + 1, 1);
  const int right = std::min(frame.right - 1, kLatticeWidth - 2);
  const int top = std::max(frame.top + 1, 1);
  const int bottom = std::min(frame.bottom - 1, kLatticeHeight - 2);
  int largest = 0;
  int64_t changeSum = 0;
  int64_t valueSum = 0;
  int64_t cells = 0;
  // Held cells never change in a step (the cell stood in the lattice before it as well), so only
  // the value and the count need the free cells picked out. A row's sums fit 16 bits (at most 318
  // cells of at most 127).
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* now = current + CellIndex(0, y);
    const uint8_t* before = next + CellIndex(0, y);
    uint16_t rowChange = 0;
    uint8_t rowLargest = 0;
    uint16_t rowValue = 0;
    uint16_t rowCells = 0;
    for (int x = left; x <= right; ++x) {
      const auto change = static_cast<uint8_t>(now[x] > before[x] ? now[x] - before[x] : before[x] - now[x]);
      rowChange = static_cast<uint16_t>(rowChange + change);
      rowLargest = change > rowLargest ? change : rowLargest;
      const uint8_t free = now[x] < kHeldBit ? 1 : 0;
      rowValue = static_cast<uint16_t>(rowValue + (free ? now[x] : 0));
      rowCells = static_cast<uint16_t>(rowCells + free);
    }
    largest = std::max(largest, int{rowLargest});
    changeSum += rowChange;
    valueSum += rowValue;
    cells += rowCells;
  }
  const double n = cells > 0 ? static_cast<double>(cells) : 1.0;
  return {largest, static_cast<double>(changeSum) / n, static_cast<double>(valueSum) / n, cells};
}

void RegisterFigures() {
  watch = figures::StepWatch<const uint8_t*>{nullptr};
  run = 0;
  inRun = true;
  figures::Register(kHeader, WriteRow);
}

}  // namespace laplace
