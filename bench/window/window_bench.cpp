// The cost of presenting in the window: one picture converted through the registers, scaled and
// presented, with the CPU time of every thread of the process; the share of a program stepping flat
// out that goes to the window; the CPU a program paced at the default 60 steps a second costs.
// Runs in the display named by DISPLAY, else in an Xvfb of its own (1920 x 1080, so the default
// window is 1280 x 960), else with SDL's dummy driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <string>

#include "backends.h"
#include "host.h"
#include "options.h"
#include "pc.h"
#include "runtime.h"
#include "testing.h"
#include "xvfb.h"

namespace {

// Stopped at exit, after the benchmarks.
testsupport::Xvfb xvfb;

// Starts Xvfb on a display it picks; true when DISPLAY names it.
bool StartXvfb() {
  if (!xvfb.Start("1920x1080x24").empty()) return false;
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  return true;
}

// CPU time of all the process's threads, in seconds.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The window at `speed` steps a second (0: no limit), opened again only when the speed differs;
// nullptr with the reason when it cannot be.
host::Backend* Window(std::string* why, int speed = 0) {
  static std::string error;
  static bool started = false;
  static int openSpeed = -1;
  static host::Backend* backend = nullptr;
  if (!started) {
    started = true;
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && !StartXvfb()) setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::StartHeadlessForTest();
  }
  if (openSpeed != speed) {
    openSpeed = speed;
    platform::Options options;
    options.speed = speed;
    backend = host::CreateWindowBackend(options, &error);
    if (backend != nullptr) {
      host::SetBackend(backend);
      pc::EnterGraphicsMode();
      for (int i = 0; i < pc::kPictureBytes; ++i) pc::Picture()[i] = static_cast<uint8_t>(i * 7 + i / 320);
    }
  }
  *why = error;
  return backend;
}

// A step's picture: every row changes (a pixel in each), as with waves running through the
// picture; with `everyPixel` every pixel changes, the worst a present meets.
void ChangeEveryRow(int* phase, bool everyPixel = false) {
  ++*phase;
  uint8_t* picture = pc::Picture();
  if (everyPixel) {
    for (int i = 0; i < pc::kPictureBytes; ++i) picture[i] = static_cast<uint8_t>(picture[i] + 1);
    return;
  }
  for (int y = 0; y < pc::kScreenHeight; ++y) picture[pc::kScreenWidth * y + (*phase + y) % pc::kScreenWidth] ^= 1;
}

void SpinFor(std::chrono::microseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
  }
}

// One picture, changed in every row since the last (arg 1: in every pixel): compared, converted,
// scaled, presented.
void BM_PresentOnePicture(benchmark::State& state) {
  std::string why;
  if (Window(&why) == nullptr) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  int phase = 0;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    ChangeEveryRow(&phase, state.range(0) != 0);
    host::PresentWindowNow();
  }
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  state.counters["CPU ms/present"] = 1000.0 * cpu / static_cast<double>(state.iterations());
  state.counters["presents/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresentOnePicture)->ArgName("every_pixel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same, a display frame (16 ms) apart as in a run, so that the display server has finished
// the last one: the cost a program pays at each present, in CPU of all threads and in its time.
void BM_PresentOnePictureAFrameApart(benchmark::State& state) {
  std::string why;
  if (Window(&why) == nullptr) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  int phase = 0;
  double cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    usleep(16000);
    ChangeEveryRow(&phase, state.range(0) != 0);
    const double before = ProcessCpuSeconds();
    state.ResumeTiming();
    host::PresentWindowNow();
    state.PauseTiming();
    cpu += ProcessCpuSeconds() - before;
    state.ResumeTiming();
  }
  state.counters["CPU ms/present"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PresentOnePictureAFrameApart)
    ->ArgName("every_pixel")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(200);

// A program stepping flat out (no speed limit) whose step takes `range(0)` microseconds and
// changes every row: the share of its time that goes to the key test (the machine's, the window's
// events and presents), and how often the window shows a new picture.
void BM_FlatOutStepping(benchmark::State& state) {
  std::string why;
  if (Window(&why) == nullptr) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::microseconds(state.range(0));
  Clock::duration inKeyTest{};
  int phase = 0;
  const double presentsBefore = host::WindowPresentCount();
  const auto start = Clock::now();
  for (auto _ : state) {
    SpinFor(step);
    ChangeEveryRow(&phase);
    const auto before = Clock::now();
    rt::KeyPressed();
    inKeyTest += Clock::now() - before;
  }
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["lost %"] = 100.0 * std::chrono::duration<double>(inKeyTest).count() / total;
  state.counters["frames/s"] = (host::WindowPresentCount() - presentsBefore) / total;
}
BENCHMARK(BM_FlatOutStepping)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3.0);

// A program at the default pace (60 steps a second) whose step takes `range(0)` microseconds and
// changes every row: the CPU of the whole process besides the steps themselves, in % of a core.
void BM_DefaultPace(benchmark::State& state) {
  std::string why;
  host::Backend* backend = Window(&why, 60);
  if (backend == nullptr) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  const auto step = std::chrono::microseconds(state.range(0));
  int phase = 0;
  double stepsCpu = 0.0;
  const auto start = std::chrono::steady_clock::now();
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    SpinFor(step);
    ChangeEveryRow(&phase);
    stepsCpu += ProcessCpuSeconds() - before;
    backend->Poll(host::PollKind::KeyTest);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  state.counters["window CPU %"] = 100.0 * (cpu - stepsCpu) / wall;
  state.counters["steps/s"] = static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(BM_DefaultPace)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(600);

}  // namespace
