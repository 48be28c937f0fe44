// The fuzz driver's own pieces: its scripts are valid, its verdicts tell passing runs from
// failing ones, and its shrinking keeps exactly what makes a script fail.
#include "random_scripts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "headless_run.h"
#include "script.h"

namespace {

TEST(RandomScripts, EveryScriptParsesAndTheMixHasEveryKind) {
  // One generator with a fixed seed runs on through all 900 scripts, so they differ from each
  // other while the starting state is the same in each test run.
  std::mt19937_64 random(1);
  std::string all;
  for (const char* program : {"laplace", "wave100", "noise3d"}) {
    for (int i = 0; i < 300; ++i) {
      const std::string text = fuzz::Joined(fuzz::RandomScript(random, program));
      platform::Script script;
      std::string error;
      // Stops at the first script that does not parse and prints it whole, since the checks below
      // mean little on invalid text.
      ASSERT_TRUE(script.Parse(text, &error)) << error << "\n" << text;
      all += text;
    }
  }
  // Each entry needs to turn up just once in the joined scripts. A closing line break pins the end
  // of the command, so "move 20 195\n" is not satisfied by a longer number.
  for (const char* kind : {"key Escape\n", "key F1", "key 0", "press left", "release right", "move -", "idle ", "wait ",
                           "move 20 195\n"}) {
    EXPECT_NE(all.find(kind), std::string::npos) << kind;
  }
  bool farMove = false;
  bool flood = false;
  std::istringstream lines(all);
  int keysInARow = 0;
  for (std::string line; std::getline(lines, line);) {
    int x = 0;
    // sscanf returns 1 only for a move line with a number; the distance counts in both directions,
    // far outside a 320 x 200 picture.
    if (std::sscanf(line.c_str(), "move %d", &x) == 1 && std::abs(x) > 100000) farMove = true;
    // Any other command resets the count, so a flood means at least 16 key lines with nothing
    // between them.
    keysInARow = line.starts_with("key ") ? keysInARow + 1 : 0;
    if (keysInARow > 15) flood = true;
  }
  EXPECT_TRUE(farMove);
  EXPECT_TRUE(flood) << "more keys in a row than the queue holds";
}

TEST(RandomScripts, ShrinkKeepsTheLinesThatMakeItFail) {
  std::vector<std::string> lines;
  // The filler lines all differ from each other and from the two planted ones, so losing either
  // planted line makes the predicate false.
  for (int i = 0; i < 200; ++i) lines.push_back("idle " + std::to_string(i + 1) + "\n");
  lines[37] = "key x\n";
  lines[150] = "move 1 2\n";
  int tries = 0;
  auto fails = [&](const std::vector<std::string>& candidate) {
    // Counts the calls made by Shrink itself, which lets the test check both its cost and its
    // limit.
    ++tries;
    const auto has = [&](const char* line) {
      return std::find(candidate.begin(), candidate.end(), line) != candidate.end();
    };
    return has("key x\n") && has("move 1 2\n");
  };
  EXPECT_EQ(fuzz::Shrink(lines, fails, 1000), (std::vector<std::string>{"key x\n", "move 1 2\n"}));
  EXPECT_LT(tries, 200) << "far fewer runs than one a line";
  tries = 0;
  EXPECT_EQ(fuzz::Shrink(lines, fails, 5).size() < lines.size(), true) << "a few tries already help";
  EXPECT_LE(tries, 5);
}

// A stand-in program: a shell script that does `body`.
std::string FakeProgram(const std::string& name, const std::string& body) {
  const std::string path = testsupport::TempFile(name);
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is started.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // Without the execute bit the file could not be started as a program.
  chmod(path.c_str(), 0755);
  return path;
}

TEST(RandomScripts, VerdictsPassStatusZeroAndThreeOnly) {
  const std::string folder = testsupport::TempDir();
  // The "ubsan" and "asan" rows exit with the passing statuses 0 and 3, so only their report can
  // fail them. "hangs" uses exec so that the sleep takes over the shell's process and the kill at
  // the time limit hits it directly.
  const struct {
    std::string binary;
    bool failed;
    std::string kind;
  } cases[] = {
      {FakeProgram("ends0", "exit 0"), false, ""},
      {FakeProgram("ends3", "echo 'ends3: script:1: the script ran out here' >&2; exit 3"), false, ""},
      {FakeProgram("ends1", "exit 1"), true, "status 1"},
      {FakeProgram("ends2", "exit 2"), true, "status 2"},
      {FakeProgram("aborts", "kill -ABRT $$"), true, "signal 6"},
      {FakeProgram("ubsan", "echo 'a.cpp:1:2: runtime error: signed integer overflow' >&2; exit 0"), true,
       "sanitizer: a.cpp:1:2: runtime error: signed integer overflow"},
      {FakeProgram("asan", "echo '==1==ERROR: AddressSanitizer: heap-buffer-overflow' >&2; exit 3"), true,
       "sanitizer: ==1==ERROR: AddressSanitizer: heap-buffer-overflow"},
      {FakeProgram("hangs", "exec sleep 30"), true, "time-out after 1 s"},
      {testsupport::TempFile("no-such-program"), true, "cannot start"},
  };
  for (const auto& c : cases) {
    const fuzz::Verdict verdict = fuzz::RunScript(c.binary, {}, "key a\n", folder, 1);
    EXPECT_EQ(verdict.failed, c.failed) << c.binary << ": " << verdict.kind;
    // Compares only the start, so a kind may carry further detail; the empty kind of the passing
    // rows matches anything, leaving the failed flag to decide there.
    EXPECT_TRUE(verdict.kind.starts_with(c.kind)) << c.binary << ": " << verdict.kind;
  }
}

TEST(RandomScripts, LaplaceRunsOfRandomScriptsAllEnd) {
  std::mt19937_64 random(7);
  const std::string folder = testsupport::TempDir();
  for (int i = 0; i < 20; ++i) {
    const std::string text = fuzz::Joined(fuzz::RandomScript(random, "laplace"));
    // Runs the real program, so both ending by itself and being left running at the script's end
    // pass; the 60 seconds are a limit for each script, not for all 20.
    const fuzz::Verdict verdict = fuzz::RunScript(std::string(PROGRAM_FOLDER) + "/laplace", {}, text, folder, 60);
    EXPECT_FALSE(verdict.failed) << verdict.kind << "\n" << verdict.output << "\n" << text;
  }
}

}  // namespace
