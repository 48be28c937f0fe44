// laplace's relaxation step: the plain kernel, the choice of kernel, the lattices' start-up.
#include "lattice.h"

#include <cstring>
#include <utility>

#include "kernel_units.h"
#include "relax_kernels.h"
#include "runtime.h"

namespace laplace {

namespace {

rt::VectorUnit unit = rt::VectorUnit::Plain;
// Null exactly when `unit` is Plain; SetRelaxUnit assigns both so that the unit counted is the one
// that runs.
const RelaxKernels* kernels = nullptr;
kernel_units::Family* const family = kernel_units::Register("relax", SetRelaxUnit);

// The plain step, the reference: the rows' draws as the vector kernels take them.
void RelaxInteriorScalar(int x0, int x1, int y0, int y1) {
  const int width = x1 - x0 + 1;
  const int groups = RowGroups(width);
  rt::DrawGroups<uint64_t> draws;
  uint64_t group[rt::kDrawLanes];
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* c = current + CellIndex(x0, y);
    uint8_t* n = next + CellIndex(x0, y);
    for (int k = 0; k < groups; ++k) {
      draws.Take<2>(group);
      uint8_t d[rt::kGroupDraws];
      std::memcpy(d, group, sizeof d);
      // The title frame's 199-cell rows take four groups, starting at 0, 64, 128 and 135; cells
      // 135 to 191 are worked out twice and keep the later draws, harmless because `c` is never
      // written.
      const int i = GroupStart(width, k);
      RelaxCells(c + i, n + i, d, width < rt::kGroupDraws ? width : rt::kGroupDraws);
    }
  }
  draws.Save();
}

}  // namespace

void RelaxStep() {
  const int x0 = frame.left + 1;
  const int x1 = frame.right - 1;
  const int y0 = frame.top + 1;
  const int y1 = frame.bottom - 1;
  // Edges 10 and 11 give x0 = 11 and x1 = 10: nothing is relaxed or counted.
  if (x0 <= x1 && y0 <= y1) {
    kernel_units::Count(family, unit);
    if (kernels != nullptr) {
      kernels->relax(x0, x1, y0, y1);
    } else {
      RelaxInteriorScalar(x0, x1, y0, y1);
    }
  }
  // Runs even without an interior, and cells outside it are not copied, so they then show what the
  // other lattice held.
  std::swap(current, next);
}

void ClearLattices() {
  // Both blocks must be allocated by now, since StartLattice leaves the pointers null.
  std::memset(current, 0, kLatticeBytes);
  std::memset(next, 0, kLatticeBytes);
}

void StartLattice() {
  current = nullptr;
  next = nullptr;
  frame = kTitleFrame;
}

void SetRelaxUnit(rt::VectorUnit vectorUnit) {
  kernels = rt::VectorUnitRuns(vectorUnit) ? VectorKernels(vectorUnit) : nullptr;
  unit = kernels != nullptr ? vectorUnit : rt::VectorUnit::Plain;
}
rt::VectorUnit RelaxUnit() { return unit; }
const RelaxKernels* CurrentKernels() { return kernels; }

}  // namespace laplace
