// The screen library's hot paths: plotting a lattice panel (beside a plain byte loop writing the
// same pixels without the clip test), filling the screen, a label, a crosshair move.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "program_testing.h"
#include "vgascreen.h"

namespace {

constexpr int kPanel = 64;
constexpr int kLeft = 10;
constexpr int kTop = 20;

uint8_t cells[kPanel * kPanel];

void Start() {
  StartProgramForTest();
  for (int i = 0; i < kPanel * kPanel; ++i) {
    cells[i] = static_cast<uint8_t>(i * 37 + 11);
  }
}

// A 64 x 64 byte lattice drawn transposed, as the programs draw their panels.
void BM_PlotPixelPanel(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    for (int y = 0; y < kPanel; ++y) {
      for (int x = 0; x < kPanel; ++x) {
        PlotPixel(static_cast<int16_t>(kLeft + y), static_cast<int16_t>(kTop + x), cells[x + kPanel * y]);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPanel * kPanel);
}
BENCHMARK(BM_PlotPixelPanel);

// The same 4096 stores with no clip test: the yardstick for the one above.
void BM_PlainBytePanel(benchmark::State& state) {
  Start();
  uint8_t* const screen = pc::pictureMemory;
  for (auto _ : state) {
    for (int y = 0; y < kPanel; ++y) {
      for (int x = 0; x < kPanel; ++x) {
        screen[pc::kScreenWidth * (kTop + x) + kLeft + y] = cells[x + kPanel * y];
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPanel * kPanel);
}
BENCHMARK(BM_PlainBytePanel);

void BM_FillBoxWholeScreen(benchmark::State& state) {
  Start();
  uint8_t colour = 0;
  for (auto _ : state) {
    FillBox(0, 0, 319, 199, colour++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pc::kPictureBytes);
}
BENCHMARK(BM_FillBoxWholeScreen);

void BM_DrawTextLabel(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    DrawTextAt(8, 180, 15, 1, "Moyenne des changements");  // 23 characters
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawTextLabel);

void BM_CrosshairMove(benchmark::State& state) {
  Start();
  int16_t x = 100;
  for (auto _ : state) {
    x = static_cast<int16_t>(x == 100 ? 101 : 100);
    DrawCrosshair(x, 80, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CrosshairMove);

}  // namespace
