// Xvfb started on a display of its own choosing: it writes the display's number to descriptor 3.
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

// Runs an Xvfb server as a child process and learns its display through a pipe. Start hands the
// child the write end as descriptor 3, reads the number up to its line break and keeps it with a
// colon in front. A child that reports nothing in time is stopped, and the error text carries its
// log. The process id ties the methods together: Stop acts only on a positive one and resets it,
// so it can be called at any time.
extern char** environ;

namespace testsupport {
namespace {

constexpr int kStartMilliseconds = 10000;
constexpr auto kStopTime = std::chrono::seconds(5);

// The number Xvfb writes, up to its line break; empty when none comes in time.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd readable{fd, POLLIN, 0};
  // The number may arrive in pieces. The time limit holds for each wait, not for their sum.
  while (number.find('\n') == std::string::npos && poll(&readable, 1, kStartMilliseconds) > 0) {
    char buffer[16];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A result of 0 means that no write end is open any more, as when the server has exited.
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
  }
  const size_t end = number.find('\n');
  return end == std::string::npos ? std::string() : number.substr(0, end);
}

std::string Messages(const std::string& logPath) {
  if (logPath.empty()) return {};
  std::ifstream in(logPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string Xvfb::Start(const std::string& screen, const std::string& logPath) {
  // An earlier server is ended first, so one object holds at most one child.
  Stop();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
  const std::string log = logPath.empty() ? "/dev/null" : logPath;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The pipe's own descriptors close on exec; the copy made here does not inherit that flag and
  // stays open in the server.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, a dying server would cause no end of file and the read
  // would wait out its limit.
  close(fds[1]);
  if (failed != 0) {
    close(fds[0]);
    pid_ = -1;
    return failed == ENOENT ? "no Xvfb on PATH" : "Xvfb could not be started";
  }
  const std::string number = ReadDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) {
    // Stopped before its log is read, so the messages are complete.
    Stop();
    return "Xvfb did not start: " + Messages(logPath);
  }
  display_ = ":" + number;
  return {};
}

void Xvfb::Stop() {
  display_.clear();
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + kStopTime;
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The number may be reused once the child is reaped, so it must not be signalled again.
  pid_ = -1;
}

}  // namespace testsupport
