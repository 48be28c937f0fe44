// figures_rows.h - the cost of one row of --figures as the platform writes it at every key test:
// the step, then a program's whole numbers and reals, formatted and buffered (into /dev/null).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "figures.h"
#include "testing.h"

inline void FormatFiguresRows(benchmark::State& state, int wholeNumbers, int reals) {
  platform::StartHeadlessForTest();
  figures::internal::Open("/dev/null", "bench");
  int64_t step = 0;
  for (auto _ : state) {
    figures::Row row;
    row.Add(++step);
    for (int k = 0; k < wholeNumbers; ++k) row.Add(int64_t{123456} * (k + 1) + step);
    for (int k = 0; k < reals; ++k) row.Add(0.0123456789 * (k + 1) + 1e-9 * static_cast<double>(step));
    row.End();
  }
  figures::internal::Close();
}
