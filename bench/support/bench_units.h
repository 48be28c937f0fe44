// bench_units.h - benchmarks run once for each vector unit the processor runs, the unit's name in
// the label, so that each kernel is reported per instruction set beside its floor.
#pragma once

#include <benchmark/benchmark.h>

#include "runtime.h"

// ->Apply(ForEachVectorUnit): one run per unit that runs here, range(0) the unit.
inline void ForEachVectorUnit(benchmark::internal::Benchmark* b) {
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    if (rt::VectorUnitRuns(unit)) b->Arg(static_cast<int>(unit));
  }
}

// The unit of a run registered with ForEachVectorUnit (argument `index`), named in its label.
inline rt::VectorUnit BenchUnit(benchmark::State& state, int index = 0) {
  const auto unit = static_cast<rt::VectorUnit>(state.range(static_cast<std::size_t>(index)));
  state.SetLabel(rt::VectorUnitName(unit));
  return unit;
}
