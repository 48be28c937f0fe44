// xvfb.h - an Xvfb server of a test's or a benchmark's own, on a free display that it picks itself
// (-displayfd), stopped with the object. No gtest here: the window benchmark uses it too.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { Stop(); }

  // Starts Xvfb with one screen of `screen` ("1024x768x24"), its messages into `logPath` (empty:
  // none kept). Empty when it runs, else why not (with its messages).
  std::string Start(const std::string& screen, const std::string& logPath = "");
  // SIGTERM, and SIGKILL after 5 s; nothing when it is not running.
  void Stop();

  // The display's name, ":N"; empty until it runs.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testsupport
