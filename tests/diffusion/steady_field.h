// steady_field.h - the steady solution of the discrete Laplace problem on the 64 x 64 lattice with
// a zero border and one held source, by Gauss-Seidel in double until nothing moves. Computed here
// independently of the kernels, as the truth they converge to.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace difftest {

// Cell (x, y) at x + 64*y; the source cell itself holds `feed`, the value it gives its neighbours.
inline std::vector<double> SteadyField(int sourceX, int sourceY, double feed) {
  std::vector<double> field(64 * 64, 0.0);
  const size_t source = static_cast<size_t>(sourceX + 64 * sourceY);
  field[source] = feed;
  for (int sweep = 0; sweep < 100000; ++sweep) {
    double change = 0.0;
    for (int x = 1; x <= 62; ++x) {
      for (int y = 1; y <= 62; ++y) {
        const size_t i = static_cast<size_t>(x + 64 * y);
        if (i == source) continue;
        const double next = (field[i - 64] + field[i + 64] + field[i - 1] + field[i + 1]) / 4.0;
        change = std::max(change, std::fabs(next - field[i]));
        field[i] = next;
      }
    }
    if (change < 1e-12) break;
  }
  return field;
}

}  // namespace difftest
