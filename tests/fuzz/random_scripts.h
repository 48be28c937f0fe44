// random_scripts.h - the pieces of the per-program fuzz driver: random scripts in the event mix
// that finds faults (keys of every kind, floods past the key queue, far moves, button storms),
// one headless run of a script under a time limit, its verdict, and the shrinking of a failing
// script to a smallest one that fails the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

// One command a line, ending with a line break each; laplace gets clicks on its button bar.
std::vector<std::string> RandomScript(std::mt19937_64& random, const std::string& program);
std::string Joined(const std::vector<std::string>& lines);

struct Verdict {
  bool failed = false;
  int status = -1;     // exit status, or -1
  std::string kind;    // "status 1", "signal 6", "time-out", "sanitizer: <first report line>"
  std::string output;  // standard error, for the report
};

// Runs `binary --headless --script FILE options...` with `script`, killed after `limitSeconds`.
// Status 0 (the program ended itself) and 3 (the script left it running) pass; any other status,
// a signal, a time-out or any sanitizer report fails.
Verdict RunScript(const std::string& binary, const std::vector<std::string>& options, const std::string& script,
                  const std::string& folder, int limitSeconds);

// The smallest sublist of `lines` found for which `fails` still holds (a delta-debugging search
// over chunks, then single lines), within at most `maxTries` calls of `fails`.
std::vector<std::string> Shrink(std::vector<std::string> lines,
                                const std::function<bool(const std::vector<std::string>&)>& fails, int maxTries);

}  // namespace fuzz
