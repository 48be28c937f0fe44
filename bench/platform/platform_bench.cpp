// The poll points at full speed on the headless machine: every stepping loop makes a key test a
// step, and the event-mouse programs get their events delivered there.
#include <benchmark/benchmark.h>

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

}  // namespace
