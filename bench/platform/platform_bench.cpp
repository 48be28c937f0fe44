// The poll points at full speed on the headless machine, with the session's hooks registered as in
// a run (none of them active): every stepping loop makes a key test a step, and the event-mouse
// programs get their events delivered there.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_units.h"
#include "host.h"
#include "pc.h"
#include "draw_lanes.h"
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

// Draws in bulk in the sizes the lattice steps take: the draws one at a time (NextRandom64) against
// the lanes' blocks of the same 64 bytes, and RandomFill's two bits a draw (a diffusion step).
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

void LaneBlocks(benchmark::State& state) {
  platform::StartHeadlessForTest();
  for (auto _ : state) {
    rt::DrawGroups<uint64_t> draws;
    for (std::size_t w = 0; w < std::size(wordSink); w += rt::kDrawLanes) {
      uint64_t block[rt::kDrawLanes];
      draws.TakeBlock(block);
      std::memcpy(wordSink + w, block, sizeof block);
    }
    draws.Save();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(LaneBlocks);

void FillDiffusionOffsets(benchmark::State& state) {
  platform::StartHeadlessForTest();
  for (auto _ : state) {
    rt::RandomFill(drawSink, 62 * 64, 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 62 * 64);
}
BENCHMARK(FillDiffusionOffsets);

}  // namespace
