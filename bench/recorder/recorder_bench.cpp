// Recording's cost. Encoding: each program's own pictures (60 frames at 30 a second, dumped by a
// headless run of the program) through the encoding thread's work for a frame: the comparison
// with the frame before, the changed rectangle, LZW (and the transparent trial), bytes counted.
// The program's side: what Show costs at a present. Flat out: a program redrawing the whole
// screen with noise as fast as it can, presents at 60 a second, without and with a recording at
// 50 frames a second.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gif_encoder.h"
#include "pc.h"
#include "recorder.h"
#include "runtime.h"
#include "testing.h"

extern char** environ;

namespace {

constexpr int kFrames = 60;
using Clock = std::chrono::steady_clock;

std::string Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "recorder-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// What each program shows after a while: a headless run dumping every second step.
const char* Lead(const std::string& program) {
  if (program == "laplace") return "wait 20\n";  // the title melting
  if (program == "noise3d") return "wait 40\n";
  return "wait 300\n";
}

std::vector<std::unique_ptr<recorder::Screen>> Pictures(const std::string& program) {
  static std::map<std::string, std::vector<std::unique_ptr<recorder::Screen>>> taken;
  auto& screens = taken[program];
  if (!screens.empty()) {
    std::vector<std::unique_ptr<recorder::Screen>> copy;
    for (const auto& s : screens) copy.push_back(std::make_unique<recorder::Screen>(*s));
    return copy;
  }
  const std::string folder = Folder();
  const std::string script = folder + "/" + program + ".txt";
  {
    std::ofstream out(script);
    out << Lead(program);
    for (int i = 0; i < kFrames; ++i) out << "wait 2\ndump " << folder << "/" << program << "-" << i << "\n";
    out << "key Escape\n";
  }
  const std::string binary = std::string(PROGRAM_FOLDER) + "/" + program;
  std::string a0 = binary, a1 = "--headless", a2 = "--script", a3 = script, a4 = "--seed", a5 = "1";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
  for (int i = 0; i < kFrames; ++i) {
    std::ifstream in(folder + "/" + program + "-" + std::to_string(i), std::ios::binary);
    auto screen = std::make_unique<recorder::Screen>();
    in.read(reinterpret_cast<char*>(screen->pixels), sizeof screen->pixels);
    in.read(reinterpret_cast<char*>(screen->registers), sizeof screen->registers);
    if (!in) break;
    screens.push_back(std::move(screen));
  }
  return Pictures(program);
}

const char* const kPrograms[] = {"diffcomp", "diffvar", "laplace", "wave100", "wave320", "noise3d"};

// The encoding thread's work for each frame of the program's run, frame after frame.
void BM_EncodeFrame(benchmark::State& state) {
  const std::string program = kPrograms[state.range(0)];
  state.SetLabel(program);
  const auto screens = Pictures(program);
  if (screens.size() < 2) {
    state.SkipWithError(("no pictures from " + program).c_str());
    return;
  }
  recorder::GifEncoder encoder;
  std::string error;
  encoder.Begin(*screens[0], &error);
  encoder.Bytes().clear();
  size_t at = 1;
  uint64_t bytes = 0;
  uint64_t merged = 0;
  for (auto _ : state) {
    const recorder::Screen& now = *screens[at];
    const recorder::Screen& before = *screens[at - 1];
    if (recorder::SameScreen(now, before)) {
      ++merged;
    } else {
      encoder.Add(now, &before, 3, &error);
    }
    bytes += encoder.Bytes().size();
    encoder.Bytes().clear();
    at = at + 1 < screens.size() ? at + 1 : 1;
  }
  encoder.End(&error);
  const double frames = static_cast<double>(state.iterations());
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
  state.counters["MB_per_10s"] = static_cast<double>(bytes) / frames * 300 / 1e6;
  state.counters["merged_share"] = static_cast<double>(merged) / frames;
}
BENCHMARK(BM_EncodeFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The stepping program: the whole screen redrawn with noise at every step, the worst picture for
// the encoding thread, which then competes hardest for the machine.
void StartNoiseProgram() {
  platform::StartHeadlessForTest();
  pc::EnterGraphicsMode();
}

void NoiseStep() { rt::RandomFill(pc::Picture(), pc::kPictureBytes, 256); }

// What a present costs the program's thread while recording: the screen copied, and queued when
// a grid moment went by (here at every present, the most there can be).
void BM_ShowAtAPresent(benchmark::State& state) {
  StartNoiseProgram();
  recorder::Settings settings;
  settings.framesPerSecond = recorder::kMostFramesPerSecond;
  settings.ticksPerSecond = recorder::kMostFramesPerSecond;
  const std::string path = Folder() + "/show.gif";
  recorder::Start(path, settings);
  uint64_t time = 0;
  for (auto _ : state) {
    // The encoding thread is given the time a window's presents leave it.
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    NoiseStep();
    state.ResumeTiming();
    recorder::Show(time, time);
    ++time;
  }
  recorder::Stop(time);
}
BENCHMARK(BM_ShowAtAPresent)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Steps a second of the program stepping flat out for `seconds`, shown 60 times a second (as the
// window presents), recording at 50 frames a second or not.
double FlatOutSteps(bool recording, double seconds) {
  const uint64_t ticksPerSecond = 1000000000;
  auto ticks = [] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
  };
  if (recording) {
    recorder::Settings settings;
    settings.framesPerSecond = recorder::kMostFramesPerSecond;
    settings.ticksPerSecond = ticksPerSecond;
    recorder::Start(Folder() + "/flat.gif", settings);
  }
  const uint64_t start = ticks();
  const uint64_t end = start + static_cast<uint64_t>(seconds * ticksPerSecond);
  uint64_t nextPresent = start;
  uint64_t steps = 0;
  uint64_t now = start;
  while (now < end) {
    NoiseStep();
    ++steps;
    now = ticks();
    if (now >= nextPresent) {
      recorder::Show(now, now);
      nextPresent = now + ticksPerSecond / 60;
    }
  }
  recorder::Stop(now);
  return static_cast<double>(steps) / seconds;
}

void BM_FlatOutShareLost(benchmark::State& state) {
  StartNoiseProgram();
  double plain = 0, recorded = 0;
  for (auto _ : state) {
    plain += FlatOutSteps(false, 1.0);
    recorded += FlatOutSteps(true, 1.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["steps_per_s"] = plain / n;
  state.counters["steps_per_s_recording"] = recorded / n;
  state.counters["share_lost_percent"] = 100.0 * (1.0 - recorded / plain);
}
BENCHMARK(BM_FlatOutShareLost)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
