// Running programs headless for the end-to-end tests, and reading their dumps back.
#include "headless_run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>

// Starts a program as a child process, waits for it under a time limit and hands back its exit
// status and captured output. RunHeadless writes the script to a file and adds the headless
// options, then goes through RunCommand, which starts the child with SpawnProcess. The files of
// these runs lie in one temporary folder that lives until the test process exits, numbered by a
// shared run counter. A failed start, a timeout or a dump of the wrong size becomes a gtest
// failure, and the caller still gets a result object back.
extern char** environ;

namespace testsupport {
namespace {

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lattice-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(pattern.data());
    path = made != nullptr ? made : pattern;
  }
  ~TempFolder() {
    // The error_code overload reports through its argument, so a failed removal does not throw out
    // of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

int runCounter = 0;
constexpr int kRunLimitSeconds = 120;

}  // namespace

std::string TempDir() {
  // Created on the first call and destroyed at normal exit; later calls get the same folder.
  static TempFolder folder;
  return folder.path.string();
}

std::string TempFile(const std::string& name) { return TempDir() + "/" + name; }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again: "a" to "aa" turns "aba" into "aabaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

int SpawnProcess(const std::string& binary, const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::string& outPath, const std::string& errPath, const std::string& folder) {
  std::vector<std::string> argStore{binary};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argStore's strings, so the vector must be complete before the pointers are
  // taken; growing it later could move them. envStore and envp follow the same order.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = env;
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added: relative output paths are opened from the caller's
  // folder, before the child changes to its own.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

RunResult RunCommand(const std::string& binary, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv, const std::string& folder) {
  ++runCounter;
  const std::string outPath = TempFile("run" + std::to_string(runCounter) + ".out");
  const std::string errPath = TempFile("run" + std::to_string(runCounter) + ".err");

  RunResult result;
  const pid_t pid = SpawnProcess(binary, args, EnvironmentWith(extraEnv), outPath, errPath, folder);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << binary;
    return result;
  }
  // A program that loops without ever polling would never end: give it a generous limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunLimitSeconds);
  int wstatus = 0;
  // With WNOHANG, waitpid gives 0 while the child still runs. After a kill, the blocking waitpid
  // collects the child and its status.
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      ADD_FAILURE() << binary << " still ran after " << kRunLimitSeconds << " s: killed";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A child killed at the limit by SIGKILL (9) gives 137.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

RunResult RunHeadless(const std::string& binary, const std::string& script, const std::vector<std::string>& extraArgs) {
  // RunCommand raises the counter itself, hence the + 1: script1.txt belongs to run1.out and
  // run1.err.
  const std::string scriptPath = TempFile("script" + std::to_string(runCounter + 1) + ".txt");
  {
    // The inner block closes the stream, so the text is flushed before the child opens the file.
    std::ofstream out(scriptPath);
    out << ReplaceAll(script, "@/", TempDir() + "/");
  }
  std::vector<std::string> args{"--headless", "--script", scriptPath};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return RunCommand(binary, args);
}

Picture LoadDump(const std::string& path) {
  Picture picture;
  const std::string bytes = ReadWholeFile(path);
  // 64000 pixel bytes come first, then 768 register bytes. On any other size the picture stays all
  // zero.
  if (bytes.size() != picture.pixels.size() + picture.registers.size()) {
    ADD_FAILURE() << "dump " << path << " has " << bytes.size() << " bytes, expected 64768";
    return picture;
  }
  std::copy_n(bytes.begin(), picture.pixels.size(), picture.pixels.begin());
  std::copy_n(bytes.begin() + static_cast<long>(picture.pixels.size()), picture.registers.size(),
              picture.registers.begin());
  return picture;
}

std::vector<std::string> ScriptOptions(const std::string& script) {
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("# options:")) continue;
    // The marker "# options:" is 10 characters long; splitting on white space drops the blanks
    // after it.
    std::istringstream words(line.substr(10));
    std::vector<std::string> options;
    for (std::string word; words >> word;) options.push_back(word);
    return options;
  }
  return {};
}

}  // namespace testsupport
