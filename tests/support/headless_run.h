// headless_run.h - runs a whole program on the headless machine with a script, for end-to-end
// tests, and reads back the pictures its `dump` lines wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Picture {
  std::array<uint8_t, 64000> pixels{};
  std::array<uint8_t, 768> registers{};  // 6-bit red, green, blue of registers 0..255

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(320 * y + x)]; }
  std::array<uint8_t, 3> Register(int index) const {
    const auto at = static_cast<size_t>(3 * index);
    return {registers[at], registers[at + 1], registers[at + 2]};
  }
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
};

// A fresh folder for this test's files (under the system temp folder, removed at exit).
std::string TempDir();

// Runs `binary --headless --script FILE extraArgs...` with `script` as the file's text.
// Lines may name files relative to TempDir() through the placeholder "@/": "dump @/a.dump".
RunResult RunHeadless(const std::string& binary, const std::string& script,
                      const std::vector<std::string>& extraArgs = {});

// Runs `binary args...` as it is (no options added), with an optional environment addition, in
// `folder` (empty: the current one).
RunResult RunCommand(const std::string& binary, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv = {}, const std::string& folder = "");

// Starts `binary args...` in the background with exactly `env` as its environment, standard input
// from /dev/null, output and errors into the two files, in `folder` (empty: the current one).
// Returns the pid, or -1.
int SpawnProcess(const std::string& binary, const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::string& outPath, const std::string& errPath, const std::string& folder = "");
// This process's environment plus `extra`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra);

// Reads a 64768-byte dump; a missing or short file fails the calling test (ADD_FAILURE).
Picture LoadDump(const std::string& path);
// TempDir() + "/" + name.
std::string TempFile(const std::string& name);
// The whole file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// `text` with every `from` replaced by `to`, left to right.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
// The words after "# options:" on the first such line of a saved script; none without one.
std::vector<std::string> ScriptOptions(const std::string& script);

}  // namespace testsupport
