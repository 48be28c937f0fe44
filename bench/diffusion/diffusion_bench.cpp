// The diffusion benches' hot paths: each kernel on each vector unit beside a memcpy of the blocks
// it touches (each block once, in the same run), the panels of each program, and a whole headless
// step of each program beside the sum of its kernels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench_units.h"
#include "diffcomp.h"
#include "diffcomp_figures.h"
#include "diffvar.h"
#include "diffvar_figures.h"
#include "figures.h"
#include "figures_rows.h"
#include "host.h"
#include "lattices.h"
#include "mousepoll.h"
#include "program_testing.h"
#include "runtime.h"
#include "testing.h"
#include "vgascreen.h"

namespace {

// ---- Baselines: one memcpy of each block a kernel touches --------------------------------------

alignas(64) uint8_t copySource[2][16384];
alignas(64) uint8_t copyTarget[2][16384];

void CopyBlocks(benchmark::State& state, size_t first, size_t second) {
  for (auto _ : state) {
    std::memcpy(copyTarget[0], copySource[0], first);
    std::memcpy(copyTarget[1], copySource[1], second);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(first + second));
}
void BM_MemcpyBytePair(benchmark::State& state) { CopyBlocks(state, kByteGridBytes, kByteGridBytes); }
void BM_MemcpyRealPair(benchmark::State& state) { CopyBlocks(state, kRealGridBytes, kRealGridBytes); }
void BM_MemcpyMeanAndBytes(benchmark::State& state) { CopyBlocks(state, kRealGridBytes, kByteGridBytes); }
BENCHMARK(BM_MemcpyBytePair);
BENCHMARK(BM_MemcpyRealPair);
BENCHMARK(BM_MemcpyMeanAndBytes);

// ---- Kernels, on a lattice that has spread from diffcomp's held cells -------------------------

ByteGrid byteCurrent, bytePrevious;
RealGrid realCurrent, realPrevious, meanGrid;

void SpreadLattices() {
  platform::StartHeadlessForTest();
  rt::SetRandomSeed(1);
  std::memset(&byteCurrent, 0, sizeof byteCurrent);
  std::memset(&realCurrent, 0, sizeof realCurrent);
  std::memset(&meanGrid, 0, sizeof meanGrid);
  ByteLatticePair bytes{&byteCurrent, &bytePrevious};
  RealLatticePair reals{&realCurrent, &realPrevious};
  for (const diffcomp::HeldCell& held : diffcomp::kHeldCells) {
    byteCurrent.cells[CellIndex(held.x, held.y)] = held.value;
    realCurrent.cells[CellIndex(held.x, held.y)] = held.value;
  }
  for (int step = 0; step < 200; ++step) {
    StepByteLattice(bytes, RoundingRule::RandomRound);
    StepRealLattice(reals);
  }
}

// Units the other way round, so that the rule's argument comes first.
void RulesOnEachUnit(benchmark::internal::Benchmark* b) {
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    if (!BenchUnitChosen(unit)) continue;
    for (RoundingRule rule :
         {RoundingRule::RandomRound, RoundingRule::RoundDown, RoundingRule::RoundHalfUp, RoundingRule::MeanPlusOne}) {
      b->Args({static_cast<int>(rule), static_cast<int>(unit)});
    }
  }
}

void BM_StepByteLattice(benchmark::State& state) {
  SpreadLattices();
  SetDiffusionUnit(BenchUnit(state, 1));
  const auto rule = static_cast<RoundingRule>(state.range(0));
  ByteLatticePair bytes{&byteCurrent, &bytePrevious};
  for (auto _ : state) {
    StepByteLattice(bytes, rule);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 62 * 62);
}
BENCHMARK(BM_StepByteLattice)->ArgNames({"rule", "unit"})->Apply(RulesOnEachUnit);

void BM_StepRealLattice(benchmark::State& state) {
  SpreadLattices();
  SetDiffusionUnit(BenchUnit(state));
  RealLatticePair reals{&realCurrent, &realPrevious};
  for (auto _ : state) {
    StepRealLattice(reals);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 62 * 62);
}
BENCHMARK(BM_StepRealLattice)->ArgName("unit")->Apply(ForEachVectorUnit);

void BM_UpdateMean(benchmark::State& state) {
  SpreadLattices();
  SetDiffusionUnit(BenchUnit(state));
  int16_t meanCount = 0;
  for (auto _ : state) {
    UpdateMean(meanGrid, meanCount, byteCurrent);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLatticeCells);
}
BENCHMARK(BM_UpdateMean)->ArgName("unit")->Apply(ForEachVectorUnit);

// The three kernels of one diffcomp step, for comparison with the whole step.
void BM_DiffcompKernels(benchmark::State& state) {
  SpreadLattices();
  SetDiffusionUnit(BenchUnit(state));
  ByteLatticePair bytes{&byteCurrent, &bytePrevious};
  RealLatticePair reals{&realCurrent, &realPrevious};
  int16_t meanCount = 0;
  for (auto _ : state) {
    StepByteLattice(bytes, RoundingRule::RandomRound);
    StepRealLattice(reals);
    UpdateMean(meanGrid, meanCount, byteCurrent);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DiffcompKernels)->ArgName("unit")->Apply(ForEachVectorUnit);

// The five kernels of one diffvar step.
void BM_DiffvarKernels(benchmark::State& state) {
  SpreadLattices();
  SetDiffusionUnit(BenchUnit(state));
  ByteLatticePair bytes{&byteCurrent, &bytePrevious};
  RealLatticePair reals{&realCurrent, &realPrevious};
  for (auto _ : state) {
    for (RoundingRule rule : diffvar::kPairRules) StepByteLattice(bytes, rule);
    StepRealLattice(reals);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DiffvarKernels)->ArgName("unit")->Apply(ForEachVectorUnit);

// ---- The programs: panels and whole headless steps ---------------------------------------------

void StartMachine() {
  StartProgramForTest(StartMousePoll);
  OpenScreen();
  rt::SetRandomSeed(1);
}

void StartDiffcompRun() {
  StartMachine();
  diffcomp::StartDiffcomp();
  AllocateLattices(diffcomp::lattices);
  diffcomp::PlaceHeldCells();
  for (int step = 0; step < 200; ++step) diffcomp::RunStep();
}

void StartDiffvarRun() {
  StartMachine();
  diffvar::StartDiffvar();
  AllocateLattices(diffvar::lattices);
  diffvar::PlaceHeldCell();
  for (int step = 0; step < 200; ++step) diffvar::RunStep();
}

void BM_DiffcompDrawPanels(benchmark::State& state) {
  StartDiffcompRun();
  for (auto _ : state) {
    diffcomp::DrawPanels();
    benchmark::ClobberMemory();
  }
  ReleaseLattices(diffcomp::lattices);
  state.SetItemsProcessed(state.iterations() * 6 * kLatticeCells);
}
BENCHMARK(BM_DiffcompDrawPanels);

void BM_DiffvarDrawPanels(benchmark::State& state) {
  StartDiffvarRun();
  for (auto _ : state) {
    diffvar::DrawPanels();
    benchmark::ClobberMemory();
  }
  ReleaseLattices(diffvar::lattices);
  state.SetItemsProcessed(state.iterations() * 5 * kLatticeCells);
}
BENCHMARK(BM_DiffvarDrawPanels);

// With figures:1 the run records --figures (into /dev/null): a row at every key test.
void RecordFigures(const benchmark::State& state, void (*registerFigures)()) {
  if (state.range(0) == 0) return;
  registerFigures();
  figures::internal::Open("/dev/null", "bench");
}

// One pass of the main loop: the step with its readouts, panels and texts, and the key test.
void BM_DiffcompWholeStep(benchmark::State& state) {
  StartDiffcompRun();
  RecordFigures(state, diffcomp::RegisterFigures);
  for (auto _ : state) {
    diffcomp::RunStep();
    benchmark::DoNotOptimize(rt::KeyPressed());
  }
  figures::internal::Close();
  ReleaseLattices(diffcomp::lattices);
}
BENCHMARK(BM_DiffcompWholeStep)->ArgName("figures")->Arg(0)->Arg(1);

void BM_DiffvarWholeStep(benchmark::State& state) {
  StartDiffvarRun();
  RecordFigures(state, diffvar::RegisterFigures);
  for (auto _ : state) {
    diffvar::RunStep();
    benchmark::DoNotOptimize(rt::KeyPressed());
  }
  figures::internal::Close();
  ReleaseLattices(diffvar::lattices);
}
BENCHMARK(BM_DiffvarWholeStep)->ArgName("figures")->Arg(0)->Arg(1);

// The figures alone, as a row computes them.
void BM_DiffcompFigures(benchmark::State& state) {
  StartDiffcompRun();
  for (auto _ : state) benchmark::DoNotOptimize(diffcomp::ComputeFigures());
  ReleaseLattices(diffcomp::lattices);
}
BENCHMARK(BM_DiffcompFigures);

void BM_DiffvarFigures(benchmark::State& state) {
  StartDiffvarRun();
  for (auto _ : state) benchmark::DoNotOptimize(diffvar::ComputeFigures());
  ReleaseLattices(diffvar::lattices);
}
BENCHMARK(BM_DiffvarFigures);

// Formatting and buffering one row of diffvar's figures (nine reals).
void BM_DiffvarFiguresRow(benchmark::State& state) { FormatFiguresRows(state, 0, 9); }
BENCHMARK(BM_DiffvarFiguresRow);

// The parts of a diffcomp step besides its kernels and panels.
void BM_DiffcompProbeReadout(benchmark::State& state) {
  StartDiffcompRun();
  for (auto _ : state) {
    diffcomp::ProbeReadout();
    benchmark::ClobberMemory();
  }
  ReleaseLattices(diffcomp::lattices);
}
BENCHMARK(BM_DiffcompProbeReadout);

// The readout with the pointer going back and forth between two panels: every call draws its
// three lines afresh (at rest, the calls above find them on screen already).
void BM_DiffcompProbeReadoutMoving(benchmark::State& state) {
  StartDiffcompRun();
  bool left = false;
  for (auto _ : state) {
    left = !left;
    host::PointerMoveTo(left ? 20 : 110, left ? 14 : 80);
    diffcomp::ProbeReadout();
    benchmark::ClobberMemory();
  }
  ReleaseLattices(diffcomp::lattices);
}
BENCHMARK(BM_DiffcompProbeReadoutMoving);

void BM_DiffcompShowStatistics(benchmark::State& state) {
  StartDiffcompRun();
  for (auto _ : state) {
    diffcomp::ShowStatistics();
    benchmark::ClobberMemory();
  }
  ReleaseLattices(diffcomp::lattices);
}
BENCHMARK(BM_DiffcompShowStatistics);

}  // namespace
