// A soak: one long headless run of a program, STEPS steps of its stepping loop (laplace's run
// loop, entered from its bar), then its own way out. Reports steps a second, peak resident memory
// and whether every memory block came back; fails when the run did not end by itself with all
// of them given back.
//   soak_run PROGRAM_PATH STEPS
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "headless_run.h"

namespace {

std::string SoakScript(const std::string& program, unsigned long long steps) {
  const std::string wait = "wait " + std::to_string(steps) + "\n";
  if (program != "laplace") {
    return wait + "key Escape\n";
  }
  // A key stops the title; "lance" runs, a key stops the run, then "fin".
  const std::string click = "idle 3\npress left\nidle 3\nrelease left\nidle 1\n";
  return "key Space\nidle 10\nmove 130 195\n" + click + wait + "key Space\nidle 10\nmove 160 195\n" + click;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soak_run PROGRAM_PATH STEPS\n");
    return 2;
  }
  const std::string binary = argv[1];
  const std::string program = std::filesystem::path(binary).filename().string();
  const unsigned long long steps = std::stoull(argv[2]);
  const std::string folder = testsupport::TempDir();
  const std::string scriptPath = folder + "/soak.txt";
  std::ofstream(scriptPath) << SoakScript(program, steps);

  const auto start = std::chrono::steady_clock::now();
  const int pid = testsupport::SpawnProcess(binary, {"--headless", "--script", scriptPath, "--seed", "1"},
                                            testsupport::EnvironmentWith({"LATTICE_REPORT_BLOCKS=1"}), "/dev/null",
                                            folder + "/soak.err");
  if (pid < 0) {
    std::fprintf(stderr, "soak: cannot start %s\n", binary.c_str());
    return 1;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream errors(folder + "/soak.err");
  std::ostringstream err;
  err << errors.rdbuf();

  const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const bool allBack = err.str().find("memory blocks held at the end: 0 (0 bytes)") != std::string::npos;
  std::printf("%s: %llu steps in %.1f s, %.0f steps a second; peak resident memory %.1f MB; %s\n", program.c_str(),
              steps, seconds, static_cast<double>(steps) / seconds, static_cast<double>(usage.ru_maxrss) / 1024.0,
              allBack ? "every memory block came back" : "NOT every memory block came back");
  if (!ended || !allBack) {
    std::printf("%s: the run did not end cleanly (status %d):\n%s", program.c_str(),
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err.str().c_str());
    return 1;
  }
  return 0;
}
