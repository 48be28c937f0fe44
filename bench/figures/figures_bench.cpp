// What --figures costs a program stepping flat out: each program run headless by its script for a
// fixed number of key tests, without figures, with --figures-every 16 and with a row every step,
// the three runs side by side in each round. The cost is the process's CPU time (user and
// system, steadier than the clock on a loaded machine) against the run without figures, the
// median of the rounds.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProgramCase {
  const char* name;
  int steps;  // key tests, about a second flat out
};
const ProgramCase kPrograms[] = {
    {"diffcomp", 100000}, {"diffvar", 200000}, {"laplace", 200000},
    {"wave100", 150000},  {"wave320", 100000}, {"noise3d", 100000},
};

std::string Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "figures-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// The key tests flat out, then the way out: Escape, or laplace's title stopped and "fin" clicked.
std::string WriteScript(const ProgramCase& c) {
  const std::string path = Folder() + "/" + c.name + ".txt";
  std::ofstream out(path);
  out << "wait " << c.steps << "\n";
  if (std::string(c.name) == "laplace") {
    out << "key Space\nidle 10\nmove 160 195\nidle 3\npress left\nidle 3\nrelease left\n";
  } else {
    out << "key Escape\n";
  }
  return path;
}

// CPU seconds of one headless run of the program with `extra` arguments.
double RunSeconds(const std::string& program, const std::string& script, std::vector<std::string> extra) {
  const std::string binary = std::string(PROGRAM_FOLDER) + "/" + program;
  std::vector<std::string> args = {binary, "--headless", "--seed", "1", "--script", script};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_FiguresShareOfAFlatOutRun(benchmark::State& state) {
  const ProgramCase& c = kPrograms[state.range(0)];
  state.SetLabel(c.name);
  const std::string script = WriteScript(c);
  const std::string rows = Folder() + "/" + c.name + ".figures";
  std::vector<double> every16, everyStep, bare;
  for (auto _ : state) {
    const double none = RunSeconds(c.name, script, {});
    const double sparse = RunSeconds(c.name, script, {"--figures", rows, "--figures-every", "16"});
    const double full = RunSeconds(c.name, script, {"--figures", rows});
    if (none <= 0 || sparse <= 0 || full <= 0) {
      state.SkipWithError("a run did not start or end");
      return;
    }
    bare.push_back(none);
    every16.push_back(100.0 * (sparse / none - 1.0));
    everyStep.push_back(100.0 * (full / none - 1.0));
  }
  state.counters["steps_per_cpu_s"] = c.steps / Median(bare);
  state.counters["every16_percent"] = Median(every16);
  state.counters["every_step_percent"] = Median(everyStep);
}
BENCHMARK(BM_FiguresShareOfAFlatOutRun)->DenseRange(0, 5)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
