/*
 * Draws random command scripts, runs a program on one in a child process, and cuts a failing
 * script down. RandomScript returns a list of entries, not one text, because Shrink works by
 * leaving entries out; Joined makes the text that RunScript writes to disk. RunScript boils a run
 * down to a kind, empty for a pass, which a caller can compare to see whether a shorter script
 * fails the same way. The drawing functions share the caller's generator, so an added or moved
 * draw changes what a seed yields from there on.
 */
#include "random_scripts.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "headless_run.h"
#include "pc_keys.h"

namespace fuzz {
namespace {

int Between(std::mt19937_64& random, int lowest, int highest) {
  return std::uniform_int_distribution<int>(lowest, highest)(random);
}

bool Chance(std::mt19937_64& random, double p) { return std::bernoulli_distribution(p)(random); }

// The keys the programs act on, typed more often than the rest.
constexpr const char* kCommandKeys = "aAbBcCmMpPrRx ";

std::string RandomKey(std::mt19937_64& random) {
  switch (Between(random, 0, 4)) {
    case 0: {
      char code[4];
      // At least two digits: 7 becomes "07", which stays apart from the plain "7" that the
      // printable case can give. Three digits and the terminator just fill the four bytes.
      std::snprintf(code, sizeof code, "%02d", Between(random, 1, 255));
      return code;
    }
    case 1: {
      const auto names = pc::NamedKeys();
      return std::string(names[static_cast<std::size_t>(Between(random, 0, static_cast<int>(names.size()) - 1))].name);
    }
    case 2:
      return std::string(1, static_cast<char>(Between(random, '!', '~')));
    default: {
      const char key = kCommandKeys[Between(random, 0, 13)];
      return key == ' ' ? "Space" : std::string(1, key);
    }
  }
}

std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// The first line of a sanitizer's report, or "".
std::string SanitizerReport(const std::string& err) {
  // The marks are tried in this order over the whole text, the broad "Sanitizer" last, so it
  // decides only when no specific mark is there.
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Sanitizer"}) {
    const std::size_t at = err.find(mark);
    if (at != std::string::npos) {
      const std::size_t start = err.rfind('\n', at) == std::string::npos ? 0 : err.rfind('\n', at) + 1;
      return err.substr(start, err.find('\n', at) - start);
    }
  }
  return "";
}

}  // namespace

std::vector<std::string> RandomScript(std::mt19937_64& random, const std::string& program) {
  std::vector<std::string> lines;
  const int actions = Between(random, 5, 120);
  for (int i = 0; i < actions; ++i) {
    // One draw picks the action through rising bounds: 27 is a flood, 40 a near move. 66 to 73 is
    // a bar click for laplace and falls through to idle for other programs.
    const int what = Between(random, 0, 99);
    if (what < 25) {
      lines.push_back("key " + RandomKey(random) + "\n");
    } else if (what < 30) {  // a flood past the 15-key queue
      for (int n = Between(random, 10, 40); n > 0; --n) lines.push_back("key " + RandomKey(random) + "\n");
    } else if (what < 45) {
      lines.push_back(Move(Between(random, -20, 340), Between(random, -20, 220)));
    } else if (what < 50) {
      lines.push_back(Move(Between(random, -1000000, 1000000), Between(random, -1000000, 1000000)));
    } else if (what < 62) {
      const char* button = Chance(random, 0.7) ? "left" : "right";
      lines.push_back(std::string(Chance(random, 0.5) ? "press " : "release ") + button + "\n");
    } else if (what < 66) {  // a button storm
      for (int n = Between(random, 4, 30); n > 0; --n) {
        const char* button = Chance(random, 0.7) ? "left" : "right";
        lines.push_back(std::string(n % 2 == 0 ? "press " : "release ") + button + "\n");
        if (Chance(random, 0.5)) lines.push_back("idle " + std::to_string(Between(random, 1, 3)) + "\n");
      }
    } else if (what < 74 && program == "laplace") {  // a click on the bar: cadre, dessine, lance, fin
      static constexpr int kButtons[] = {20, 70, 130, 160};
      // The fourth button is in reach for 5 % of the clicks and then taken one time in four, about
      // 1 click in 80, which keeps "fin" rare.
      const int button = Between(random, 0, Chance(random, 0.05) ? 3 : 2);
      lines.push_back(Move(kButtons[button], 195));
      // One entry holds the whole press and release, so Shrink keeps or drops them together.
      lines.push_back("idle 3\npress left\nidle 3\nrelease left\nidle 2\n");
    } else if (what < 87) {
      lines.push_back("idle " + std::to_string(Between(random, 1, Chance(random, 0.1) ? 2000 : 40)) + "\n");
    } else {
      lines.push_back("wait " + std::to_string(Between(random, 1, Chance(random, 0.1) ? 400 : 30)) + "\n");
    }
  }
  if (Chance(random, 0.3)) {
    lines.push_back("key Escape\n");
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line;
  return text;
}

Verdict RunScript(const std::string& binary, const std::vector<std::string>& options, const std::string& script,
                  const std::string& folder, int limitSeconds) {
  const std::string scriptPath = folder + "/script.txt";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the child starts. The file name is fixed, so runs at the same time need folders of
  // their own.
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::vector<std::string> args{"--headless", "--script", scriptPath};
  args.insert(args.end(), options.begin(), options.end());
  const std::string errPath = folder + "/err.txt";
  const int pid = testsupport::SpawnProcess(binary, args, testsupport::EnvironmentWith({}), "/dev/null", errPath);
  Verdict verdict;
  if (pid < 0) {
    return {true, -1, "cannot start " + binary, ""};
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  bool timedOut = false;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  verdict.output = testsupport::ReadWholeFile(errPath);
  if (!timedOut && WIFEXITED(status)) {
    verdict.status = WEXITSTATUS(status);
  }
  const std::string report = SanitizerReport(verdict.output);
  // The order decides the kind: a report counts even after status 0 or 3, and goes before a signal
  // or status because it says more.
  if (timedOut) {
    verdict.kind = "time-out after " + std::to_string(limitSeconds) + " s";
  } else if (!report.empty()) {
    verdict.kind = "sanitizer: " + report;
  } else if (WIFSIGNALED(status)) {
    verdict.kind = "signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3) {
    verdict.kind = "status " + std::to_string(WEXITSTATUS(status));
  }
  verdict.failed = !verdict.kind.empty();
  return verdict;
}

// Leaves out one chunk at a time and keeps the first shorter list that still fails. The result is
// the given list or the last candidate that failed; the given list itself is not tested.
std::vector<std::string> Shrink(std::vector<std::string> lines,
                                const std::function<bool(const std::vector<std::string>&)>& fails, int maxTries) {
  int tries = 0;
  std::size_t chunks = 2;
  while (lines.size() >= 2 && tries < maxTries) {
    const std::size_t size = (lines.size() + chunks - 1) / chunks;
    bool removed = false;
    for (std::size_t start = 0; start < lines.size() && tries < maxTries; start += size) {
      std::vector<std::string> without(lines.begin(), lines.begin() + static_cast<long>(start));
      without.insert(without.end(), lines.begin() + static_cast<long>(std::min(start + size, lines.size())),
                     lines.end());
      ++tries;
      if (fails(without)) {
        lines = std::move(without);
        removed = true;
        break;
      }
    }
    if (removed) {
      // One chunk fewer keeps the size about the same: 100 lines in 4 chunks of 25 become 75 in 3
      // of 25.
      chunks = std::max<std::size_t>(chunks - 1, 2);
    } else if (size == 1) {
      break;  // no single line can go
    } else {
      chunks = std::min(chunks * 2, lines.size());
    }
  }
  return lines;
}

}  // namespace fuzz
