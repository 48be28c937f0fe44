// Each kernel on each vector unit beside a plain copy of the three lattice blocks it works on, in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_units.h"
#include "figures.h"
#include "mousehooks.h"
#include "noise3d_figures.h"
#include "noise_model.h"
#include "noise_views.h"
#include "program_testing.h"
#include "runtime.h"
#include "vgascreen.h"

namespace noise3d {

namespace {

void StartNoise() {
  StartProgramForTest(nullptr, false);
  OpenScreen();
  PaletteTable palette;
  HuePalette(palette);
  ClearScreen();
  MakeViewImage();
  InitModel();
  for (int i = 0; i < 50; ++i) {  // a field that has settled, and an average of several
    AddNoise();
    Smooth();
    AccumulateAverage();
  }
}

void StopNoise() {
  FreeModel();
  ReleaseImage(viewImage);
  CloseScreen();
}

void BM_CopyThreeLatticeBlocks(benchmark::State& state) {
  static RealGrid from[3], to[3];
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) std::memcpy(&to[i], &from[i], sizeof(RealGrid));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * static_cast<int64_t>(sizeof(RealGrid)));
}
BENCHMARK(BM_CopyThreeLatticeBlocks);

void BM_ModelStep(benchmark::State& state) {
  StartNoise();
  const rt::VectorUnit unit = BenchUnit(state);
  SetNoiseUnit(unit);
  rt::SetRandomUnit(unit);
  for (auto _ : state) {
    AddNoise();
    Smooth();
    AccumulateAverage();
    benchmark::ClobberMemory();
  }
  StopNoise();
}
BENCHMARK(BM_ModelStep)->ArgName("unit")->Apply(ForEachVectorUnit);

void BM_DrawFieldPanels(benchmark::State& state) {
  StartNoise();
  for (auto _ : state) {
    DrawFieldPanels();
    benchmark::ClobberMemory();
  }
  StopNoise();
}
BENCHMARK(BM_DrawFieldPanels);

// One pass of the main loop on the headless machine: step, redraw, key test; with figures:1
// recording --figures (into /dev/null), a row at every key test.
void BM_HeadlessPass(benchmark::State& state) {
  StartNoise();
  if (state.range(0) != 0) {
    RegisterNoiseFigures();
    figures::internal::Open("/dev/null", "bench");
  }
  for (auto _ : state) {
    AddNoise();
    Smooth();
    AccumulateAverage();
    DrawFieldPanels();
    benchmark::DoNotOptimize(rt::KeyPressed());
  }
  figures::internal::Close();
  StopNoise();
}
BENCHMARK(BM_HeadlessPass)->ArgName("figures")->Arg(0)->Arg(1);

// The figures alone, as a row computes them.
void BM_NoiseFigures(benchmark::State& state) {
  StartNoise();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeNoiseFigures());
  StopNoise();
}
BENCHMARK(BM_NoiseFigures);

}  // namespace

}  // namespace noise3d
