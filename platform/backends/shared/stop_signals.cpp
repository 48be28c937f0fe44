/*
 * Turns SIGINT and SIGTERM into a number to poll and a pipe byte that wakes a blocked wait, while
 * the handlers found at installation are kept for the release.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace host {
namespace {

volatile std::sig_atomic_t caught = 0;
bool catching = false;
struct sigaction previousInt;
struct sigaction previousTerm;

int wake[2] = {-1, -1};  // made once, kept open: the handler writes a byte into wake[1]

void OnStopSignal(int signal) {
  caught = signal;
  if (wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wake[1], &byte, 1);
  }
}

}  // namespace

void CatchStopSignals(bool restart) {
  // A second installation would save OnStopSignal itself as the previous handler.
  if (catching) return;
  catching = true;
  caught = 0;
  // Non-blocking, so a full pipe cannot stall the handler and the drain below ends once empty.
  if (wake[0] < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  char drained[16];
  // A byte left from an earlier catch would wake the next wait at once.
  while (wake[0] >= 0 && read(wake[0], drained, sizeof drained) > 0) {
  }
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = restart ? SA_RESTART : 0;
  sigaction(SIGINT, &stop, &previousInt);
  sigaction(SIGTERM, &stop, &previousTerm);
}

void ReleaseStopSignals() {
  if (!catching) return;
  catching = false;
  caught = 0;
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
}

int CaughtStopSignal() { return caught; }

int StopSignalDescriptor() { return wake[0]; }

}  // namespace host
