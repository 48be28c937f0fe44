// The per-program fuzz driver: random scripts run headless (meant for the sanitizer build), each
// under a time limit, until the time or the number of runs is spent. The first failing script is
// shrunk to a smallest one that fails the same way and kept in the output folder.
//   script_fuzz --program PATH [--seconds N] [--runs N] [--seed N] [--limit S] [--out DIR]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "random_scripts.h"

namespace {

struct Settings {
  std::string program;
  // Checked between runs only, so the last run and the shrinking can go past it.
  double seconds = 60;
  long runs = -1;  // no limit
  uint64_t seed = 0;
  int limit = 30;
  std::string out = ".";
};

// Exits with 2, apart from the 1 that main returns for a failing script. It exits and does not
// throw, so the call inside the try block of ParseArguments does not land in its catch.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "script_fuzz: %s\nusage: script_fuzz --program PATH [--seconds N] [--runs N] [--seed N] "
               "[--limit S] [--out DIR]\n",
               why);
  std::exit(2);
}

Settings ParseArguments(int argc, char** argv) {
  Settings settings;
  // Set before the options are read, so --seed replaces it; main prints the value in use, which
  // lets a run be repeated.
  settings.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) Usage(("missing value for " + name).c_str());
    const char* value = argv[++i];
    try {
      if (name == "--program")
        settings.program = value;
      else if (name == "--seconds")
        settings.seconds = std::stod(value);
      else if (name == "--runs")
        settings.runs = std::stol(value);
      else if (name == "--seed")
        settings.seed = std::stoull(value);
      else if (name == "--limit")
        settings.limit = std::stoi(value);
      else if (name == "--out")
        settings.out = value;
      else
        Usage(("unknown option " + name).c_str());
    } catch (const std::exception&) {
      Usage(("bad value for " + name).c_str());
    }
  }
  if (settings.program.empty()) Usage("--program is needed");
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = ParseArguments(argc, argv);
  // Also handed to RandomScript, which adds bar clicks only for the exact name "laplace"; a
  // renamed binary gets none.
  const std::string name = std::filesystem::path(settings.program).filename().string();
  const std::string work = settings.out + "/work-" + name;
  std::filesystem::create_directories(work);
  std::mt19937_64 random(settings.seed);
  std::printf("%s: fuzzing for %.0f s (seed %llu)\n", name.c_str(), settings.seconds,
              static_cast<unsigned long long>(settings.seed));
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  long runs = 0;
  long commands = 0;
  std::map<std::string, long> endings;
  while (elapsed() < settings.seconds && (settings.runs < 0 || runs < settings.runs)) {
    // Drawn once a run and held fixed through shrinking, so only the script differs between tries.
    // These draws share the generator with RandomScript, so their order is part of what a seed
    // means.
    std::vector<std::string> options{"--seed", std::to_string(random() % 1000)};
    if (random() % 20 == 0) options.push_back("--no-mouse");
    const std::vector<std::string> lines = fuzz::RandomScript(random, name);
    ++runs;
    commands += static_cast<long>(lines.size());
    const fuzz::Verdict verdict = fuzz::RunScript(settings.program, options, fuzz::Joined(lines), work, settings.limit);
    if (!verdict.failed) {
      // Passing runs end with 0 or 3, so the map holds at most two entries, printed in that order
      // at the end.
      ++endings["status " + std::to_string(verdict.status)];
      continue;
    }
    std::printf("%s: run %ld failed (%s); shrinking the script of %zu lines\n", name.c_str(), runs,
                verdict.kind.c_str(), lines.size());
    std::fflush(stdout);
    // Up to 300 more runs, each with the full time limit: at the default 30 s, candidates that all
    // time out take 300 x 30 = 9000 s, whatever --seconds says.
    const auto smallest = fuzz::Shrink(
        lines,
        [&](const std::vector<std::string>& candidate) {
          return fuzz::RunScript(settings.program, options, fuzz::Joined(candidate), work, settings.limit).kind ==
                 verdict.kind;
        },
        300);
    const std::string kept = settings.out + "/" + name + "-failure.txt";
    // Both header lines start with "# ", a comment in a script, so the kept file can be run as it
    // is. The options are recorded because the failure may depend on them.
    std::string header = "# " + name + " --headless --script THIS";
    for (const auto& option : options) header += " " + option;
    std::ofstream(kept) << header << "\n# " << verdict.kind << "\n" << fuzz::Joined(smallest);
    // Runs the result once more, since verdict.output belongs to the full script and the work
    // folder holds the errors of whichever candidate ran last.
    const fuzz::Verdict last = fuzz::RunScript(settings.program, options, fuzz::Joined(smallest), work, settings.limit);
    std::ofstream(settings.out + "/" + name + "-failure.err") << last.output;
    std::printf("%s: FAILED: %s\n  smallest failing script (%zu lines): %s\n  its errors: %s.err\n", name.c_str(),
                verdict.kind.c_str(), smallest.size(), kept.c_str(), (settings.out + "/" + name + "-failure").c_str());
    return 1;
  }
  std::printf("%s: %ld scripts, %ld commands in %.1f s, no fault", name.c_str(), runs, commands, elapsed());
  for (const auto& [ending, count] : endings) std::printf("; %s: %ld", ending.c_str(), count);
  std::printf("\n");
  return 0;
}
