// bench_units.h - benchmarks run once for each vector unit the processor runs, the unit's name in
// the label, so that each kernel is reported per instruction set beside its floor; --vector-unit
// NAME keeps one.
#pragma once

#include <benchmark/benchmark.h>

#include "runtime.h"

// A unit a benchmark runs on: one that runs here and, with --vector-unit NAME, the one it names
// (bench_main.cpp).
bool BenchUnitChosen(rt::VectorUnit unit);

// ->Apply(ForEachVectorUnit): one run per chosen unit, range(0) the unit.
inline void ForEachVectorUnit(benchmark::internal::Benchmark* b) {
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    if (BenchUnitChosen(unit)) b->Arg(static_cast<int>(unit));
  }
}

// The unit of a run registered with ForEachVectorUnit (argument `index`), named in its label.
inline rt::VectorUnit BenchUnit(benchmark::State& state, int index = 0) {
  const auto unit = static_cast<rt::VectorUnit>(state.range(static_cast<std::size_t>(index)));
  state.SetLabel(rt::VectorUnitName(unit));
  return unit;
}
