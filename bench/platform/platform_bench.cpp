// The poll points at full speed on the headless machine, with the session's hooks registered as in
// a run (none of them active): every stepping loop makes a key test a step, and the event-mouse
// programs get their events delivered there.
#include <benchmark/benchmark.h>

#include "bench_units.h"
#include "host.h"
#include "pc.h"
#include "runtime.h"
#include "testing.h"

namespace {

void KeyTest(benchmark::State& state) {
  platform::StartHeadlessForTest();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::KeyPressed());
  }
}
BENCHMARK(KeyTest);

void CountEvent(uint16_t, uint16_t, uint16_t, uint16_t) {}

void KeyTestDeliveringAMouseEvent(benchmark::State& state) {
  platform::StartHeadlessForTest();
  pc::MouseReset();
  pc::MouseSetEventHandler(31, CountEvent);
  int x = 0;
  for (auto _ : state) {
    host::PointerMoveTo(x, 100);
    x = (x + 1) & 255;
    benchmark::DoNotOptimize(rt::KeyPressed());
  }
}
BENCHMARK(KeyTestDeliveringAMouseEvent);

void RandomDraw(benchmark::State& state) {
  platform::StartHeadlessForTest();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::Random(4));
  }
}
BENCHMARK(RandomDraw);

// One lattice row's worth of batch draws against one Random call a cell.
void RandomFillRow(benchmark::State& state) {
  platform::StartHeadlessForTest();
  uint8_t row[320];
  for (auto _ : state) {
    rt::RandomFill(row, std::size(row), static_cast<uint16_t>(state.range(0)));
    benchmark::DoNotOptimize(row);
  }
  state.SetItemsProcessed(state.iterations() * 320);
}
BENCHMARK(RandomFillRow)->Arg(4)->Arg(64)->Arg(100);

// Draws in bulk on each vector unit, in the sizes the lattice steps take: a word a draw against
// the draws one at a time (NextRandom64), bytes of Random(4) (laplace's full screen) and
// RandomFill's two bits a draw (a diffusion step).
alignas(64) uint64_t wordSink[1024];
alignas(64) uint8_t drawSink[64000];

void SerialWords(benchmark::State& state) {
  platform::StartHeadlessForTest();
  for (auto _ : state) {
    for (uint64_t& w : wordSink) w = rt::NextRandom64();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(SerialWords);

void RunOfWords(benchmark::State& state) {
  platform::StartHeadlessForTest();
  rt::SetRandomUnit(BenchUnit(state));
  // wave320's draws for a step: 198 lines of 45 words.
  for (auto _ : state) {
    rt::BeginRandomWords(198 * 45);
    for (int line = 0; line < 198; ++line) {
      benchmark::DoNotOptimize(rt::TakeRandomWords(5));
      benchmark::DoNotOptimize(rt::TakeRandomWords(40));
    }
    rt::EndRandomWords();
  }
  state.SetItemsProcessed(state.iterations() * 198 * 45);
}
BENCHMARK(RunOfWords)->Apply(ForEachVectorUnit);

// The same words in takes of a whole block.
void RunOfWordsInBlocks(benchmark::State& state) {
  platform::StartHeadlessForTest();
  rt::SetRandomUnit(BenchUnit(state));
  for (auto _ : state) {
    rt::BeginRandomWords(8 * 1024);
    for (int block = 0; block < 8; ++block) benchmark::DoNotOptimize(rt::TakeRandomWords(1024));
    rt::EndRandomWords();
  }
  state.SetItemsProcessed(state.iterations() * 8 * 1024);
}
BENCHMARK(RunOfWordsInBlocks)->Apply(ForEachVectorUnit);

void EachDraw(benchmark::State& state) {
  platform::StartHeadlessForTest();
  rt::SetRandomUnit(BenchUnit(state));
  for (auto _ : state) {
    rt::RandomEach(drawSink, 318 * 198, 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 318 * 198);
}
BENCHMARK(EachDraw)->Apply(ForEachVectorUnit);

void FillDiffusionOffsets(benchmark::State& state) {
  platform::StartHeadlessForTest();
  rt::SetRandomUnit(BenchUnit(state));
  for (auto _ : state) {
    rt::RandomFill(drawSink, 62 * 64, 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 62 * 64);
}
BENCHMARK(FillDiffusionOffsets)->Apply(ForEachVectorUnit);

}  // namespace
