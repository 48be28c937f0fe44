// The cost of presenting in the window: one picture converted through the registers, uploaded and
// presented, and the poll of a program stepping flat out (which presents at the display's rate).
// Runs in the display named by DISPLAY, else in an Xvfb of its own, else with SDL's dummy driver.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "backends.h"
#include "host.h"
#include "pc.h"
#include "start.h"

extern char** environ;


namespace {

pid_t xvfb = -1;

void StopXvfb() {
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
}

// Starts Xvfb on a display it picks; true when DISPLAY names it.
bool StartXvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                  const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1024x768x24"),
                  const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
  const bool spawned = posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  while (spawned && number.find('\n') == std::string::npos && poll(&readable, 1, 10000) > 0) {
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    if (spawned) StopXvfb();
    xvfb = -1;
    return false;
  }
  std::atexit(StopXvfb);
  setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
  return true;
}

// The window, opened once for all benchmarks; nullptr with the reason when it cannot be.
host::Backend* Window(std::string* why) {
  static std::string error;
  static host::Backend* backend = [] {
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && !StartXvfb()) setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::StartHeadlessForTest();
    platform::Options options;
    options.speed = 0;
    host::Backend* opened = host::CreateWindowBackend(options, &error);
    if (opened != nullptr) {
      host::SetBackend(opened);
      pc::EnterGraphicsMode();
      for (int i = 0; i < pc::kPictureBytes; ++i) pc::Picture()[i] = static_cast<uint8_t>(i * 7 + i / 320);
    }
    return opened;
  }();
  *why = error;
  return backend;
}

// One picture, changed since the last: compared, converted, uploaded, presented.
void BM_PresentOnePicture(benchmark::State& state) {
  std::string why;
  if (Window(&why) == nullptr) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  int pixel = 0;
  for (auto _ : state) {
    pc::Picture()[pixel] ^= 1;
    pixel = (pixel + 1) % pc::kPictureBytes;
    host::PresentWindowNow();
  }
  state.counters["presents/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresentOnePicture)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same, a display frame (16 ms) apart as in a run, so that the display server has finished
// the last one: the cost a program pays at each present.
void BM_PresentOnePictureAFrameApart(benchmark::State& state) {
  std::string why;
  if (Window(&why) == nullptr) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  int pixel = 0;
  for (auto _ : state) {
    state.PauseTiming();
    usleep(16000);
    pc::Picture()[pixel] ^= 1;
    pixel = (pixel + 1) % pc::kPictureBytes;
    state.ResumeTiming();
    host::PresentWindowNow();
  }
}
BENCHMARK(BM_PresentOnePictureAFrameApart)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

// A program stepping flat out (no speed limit) whose step takes `range(0)` microseconds and
// changes a pixel: the share of its time that goes to the key test, which takes the window's
// events each millisecond and presents as often as the display and the present's cost allow.
void BM_FlatOutStepping(benchmark::State& state) {
  std::string why;
  host::Backend* backend = Window(&why);
  if (backend == nullptr) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::microseconds(state.range(0));
  Clock::duration inPoll{};
  int pixel = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    const auto stepEnd = Clock::now() + step;
    while (Clock::now() < stepEnd) {
    }
    pc::Picture()[pixel] ^= 1;
    pixel = (pixel + 1) % pc::kPictureBytes;
    const auto before = Clock::now();
    backend->Poll(host::PollKind::KeyTest);
    inPoll += Clock::now() - before;
  }
  const auto total = Clock::now() - start;
  state.counters["lost %"] = 100.0 * std::chrono::duration<double>(inPoll).count() /
                             std::chrono::duration<double>(total).count();
}
BENCHMARK(BM_FlatOutStepping)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3.0);

}  // namespace
