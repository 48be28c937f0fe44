// The wave tank's kernels on each vector unit beside a copy of the two lattice blocks (memcpy) in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench_units.h"
#include "figures.h"
#include "figures_rows.h"
#include "loop.h"
#include "mouseevents.h"
#include "program_testing.h"
#include "runtime.h"
#include "testing.h"
#include "vgascreen.h"
#include "wave_draw.h"
#include "wave_figures.h"
#include "wave_model.h"

namespace wave {

namespace {

// A tank in motion: the program's start-up on the test machine, then some steps so that the
// whole lattice carries waves.
void SetUpBusyTank() {
  StartProgramForTest(StartMouseEvents);
  StartWaveTank();
  SetUpTank();
  uint32_t seed = 1;
  for (Cell& c : tank.current->cells) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<Cell>(static_cast<int>((seed >> 16) % 255) - 127);
  }
  for (int x = 0; x < kTankWidth; ++x) {
    CellAt(*tank.current, x, 0) = 0;
    CellAt(*tank.current, x, kTankHeight - 1) = 0;
  }
  for (int y = 0; y < kTankHeight; ++y) {
    CellAt(*tank.current, 0, y) = 0;
    CellAt(*tank.current, kTankWidth - 1, y) = 0;
  }
  tank.dampingDivisor = 64;
  for (int i = 0; i < 20; ++i) StepFour();
}

void TearDownTank() { ShutDownTank(); }

void BM_CopyBothBlocks(benchmark::State& state) {
  SetUpBusyTank();
  static WaveGrid copyA;
  static WaveGrid copyB;
  for (auto _ : state) {
    std::memcpy(&copyA, tank.current, kGridBytes);
    std::memcpy(&copyB, tank.previous, kGridBytes);
    benchmark::DoNotOptimize(&copyA);
    benchmark::DoNotOptimize(&copyB);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kGridBytes);
  TearDownTank();
}
BENCHMARK(BM_CopyBothBlocks);

void MethodsOnEachUnit(benchmark::internal::Benchmark* b) {
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    if (!BenchUnitChosen(unit)) continue;
    for (int method = 0; method < kMethodCount; ++method) b->Args({method, static_cast<int>(unit)});
  }
}

void BM_Step(benchmark::State& state) {
  SetUpBusyTank();
  const MethodEntry& entry = methodTable[state.range(0)];
  const auto unit = static_cast<rt::VectorUnit>(state.range(1));
  SetWaveUnit(unit);
  rt::SetRandomUnit(unit);
  state.SetLabel(std::string(entry.name) + " " + rt::VectorUnitName(unit));
  for (auto _ : state) {
    entry.step();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kTankWidth - 2) * (kTankHeight - 2));
  TearDownTank();
}
BENCHMARK(BM_Step)->ArgNames({"method", "unit"})->Apply(MethodsOnEachUnit);

void BM_StepWithRing(benchmark::State& state) {
  SetUpBusyTank();
  tank.shieldMode = 2;
  for (auto _ : state) {
    StepFour();
    benchmark::ClobberMemory();
  }
  TearDownTank();
}
BENCHMARK(BM_StepWithRing);

void BM_StampDisc(benchmark::State& state) {
  SetUpBusyTank();
  const auto radius = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    StampDisc(50, 50, radius);
    benchmark::ClobberMemory();
  }
  TearDownTank();
}
BENCHMARK(BM_StampDisc)->Arg(10)->Arg(31);

void BM_DrawTank(benchmark::State& state) {
  SetUpBusyTank();
  for (auto _ : state) {
    DrawTank();
    benchmark::ClobberMemory();
  }
  TearDownTank();
}
BENCHMARK(BM_DrawTank);

// One pass of the main loop without a key: step, picture, stamp under a held button, key test;
// with figures:1 recording --figures (into /dev/null), a row at every key test; on each unit.
void BM_WholePass(benchmark::State& state) {
  SetUpBusyTank();
  tank.method = methodTable[state.range(0)].step;
  const auto unit = static_cast<rt::VectorUnit>(state.range(2));
  SetWaveUnit(unit);
  rt::SetRandomUnit(unit);
  state.SetLabel(std::string(methodTable[state.range(0)].name) + " " + rt::VectorUnitName(unit));
  if (state.range(1) != 0) {
    RegisterWaveFigures();
    figures::internal::Open("/dev/null", "bench");
  }
  for (auto _ : state) {
    tank.method();
    hideHandler();
    DrawTank();
    StampDisc(kTankWidth / 2, kTankHeight / 2, tank.radius);
    showHandler();
    benchmark::DoNotOptimize(rt::KeyPressed());
  }
  figures::internal::Close();
  TearDownTank();
}
void PassesOnEachUnit(benchmark::internal::Benchmark* b) {
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    if (!BenchUnitChosen(unit)) continue;
    for (int figures = 0; figures < 2; ++figures) {
      for (int method = 0; method < kMethodCount; ++method) b->Args({method, figures, static_cast<int>(unit)});
    }
  }
}
BENCHMARK(BM_WholePass)->ArgNames({"method", "figures", "unit"})->Apply(PassesOnEachUnit);

// The energy alone, as a row computes it.
void BM_WaveEnergy(benchmark::State& state) {
  SetUpBusyTank();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeWaveEnergy());
  TearDownTank();
}
BENCHMARK(BM_WaveEnergy);

// Formatting and buffering one row: the method, the divisor and the three sums, the amplitude.
void BM_FiguresRow(benchmark::State& state) { FormatFiguresRows(state, 5, 1); }
BENCHMARK(BM_FiguresRow);

}  // namespace

}  // namespace wave
