// The relaxation kernels of laplace on each vector unit beside plain copies of the blocks they
// touch, measured in the same run so that the ratios compare like with like.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_units.h"
#include "drawing.h"
#include "figures.h"
#include "laplace_figures.h"
#include "lattice.h"
#include "loop.h"
#include "mousepoll.h"
#include "pc.h"
#include "program_testing.h"
#include "runtime.h"
#include "vgascreen.h"

namespace laplace {
namespace {

alignas(64) uint8_t blockA[kLatticeBytes];
alignas(64) uint8_t blockB[kLatticeBytes];
alignas(64) uint8_t copyA[kLatticeBytes];
alignas(64) uint8_t copyB[kLatticeBytes];

constexpr Frame kFullScreen{0, 0, 319, 199};

// A headless machine with the screen open, and the title's picture: rows of held 255s standing
// in for the letters, zeros around; with `column`, also a held column through every row.
void Prepare(const Frame& f, bool column = false) {
  StartProgramForTest(StartMousePoll);
  OpenScreen();
  StartLaplace();
  std::memset(blockA, 0, sizeof blockA);
  std::memset(blockB, 0, sizeof blockB);
  for (int y = 96; y < 104; ++y) {
    for (int x = 108; x < 180; x += 2) blockA[CellIndex(x, y)] = 255;
  }
  for (int y = 0; column && y < kLatticeHeight; ++y) blockA[CellIndex(230, y)] = 128;
  current = blockA;
  next = blockB;
  frame = f;
  SetClip(f.left, f.top, f.right, f.bottom);
}

// The same traffic as one step: read one block, write the other.
void BM_CopyOneBlock(benchmark::State& state) {
  Prepare(kTitleFrame);
  for (auto _ : state) {
    std::memcpy(next, current, kLatticeBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kLatticeBytes);
}
BENCHMARK(BM_CopyOneBlock);

// Both lattice blocks copied once.
void BM_CopyBothBlocks(benchmark::State& state) {
  Prepare(kTitleFrame);
  for (auto _ : state) {
    std::memcpy(copyA, current, kLatticeBytes);
    std::memcpy(copyB, next, kLatticeBytes);
    benchmark::DoNotOptimize(copyA);
    benchmark::DoNotOptimize(copyB);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * kLatticeBytes);
}
BENCHMARK(BM_CopyBothBlocks);

void BM_RelaxStep(benchmark::State& state, Frame f, bool column) {
  Prepare(f, column);
  const rt::VectorUnit unit = BenchUnit(state);
  SetRelaxUnit(unit);
  rt::SetRandomUnit(unit);
  for (auto _ : state) {
    RelaxStep();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (f.right - f.left - 1) * (f.bottom - f.top - 1));
}
BENCHMARK_CAPTURE(BM_RelaxStep, FullScreen, kFullScreen, false)->ArgName("unit")->Apply(ForEachVectorUnit);
BENCHMARK_CAPTURE(BM_RelaxStep, TitleFrame, kTitleFrame, false)->ArgName("unit")->Apply(ForEachVectorUnit);
// Held cells in every row: each row's draws are spread over its free cells.
BENCHMARK_CAPTURE(BM_RelaxStep, FullScreenHeldColumn, kFullScreen, true)->ArgName("unit")->Apply(ForEachVectorUnit);

void BM_ShowFrame(benchmark::State& state, Frame f) {
  Prepare(f);
  for (auto _ : state) {
    ShowFrame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (f.right - f.left + 1) * (f.bottom - f.top + 1));
}
BENCHMARK_CAPTURE(BM_ShowFrame, FullScreen, kFullScreen);
BENCHMARK_CAPTURE(BM_ShowFrame, TitleFrame, kTitleFrame);

// Step, frame, mouse read, step label, key test: one pass of the run loop; with figures:1
// recording --figures (into /dev/null), a row at every key test.
void BM_RunLoopStep(benchmark::State& state, Frame f) {
  Prepare(f);
  if (state.range(0) != 0) {
    RegisterFigures();
    figures::internal::Open("/dev/null", "bench");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunLoopStep());
  }
  figures::internal::Close();
  state.SetItemsProcessed(state.iterations() * (f.right - f.left - 1) * (f.bottom - f.top - 1));
}
BENCHMARK_CAPTURE(BM_RunLoopStep, FullScreen, kFullScreen)->ArgName("figures")->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_RunLoopStep, TitleFrame, kTitleFrame)->ArgName("figures")->Arg(0)->Arg(1);

// The figures alone, as a row computes them after a step.
void BM_LaplaceFigures(benchmark::State& state, Frame f) {
  Prepare(f);
  RelaxStep();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeFigures());
  state.SetItemsProcessed(state.iterations() * (f.right - f.left - 1) * (f.bottom - f.top - 1));
}
BENCHMARK_CAPTURE(BM_LaplaceFigures, FullScreen, kFullScreen);
BENCHMARK_CAPTURE(BM_LaplaceFigures, TitleFrame, kTitleFrame);

}  // namespace
}  // namespace laplace
