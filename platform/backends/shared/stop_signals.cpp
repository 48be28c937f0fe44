#include "stop_signals.h"

#include <csignal>

namespace host {
namespace {

volatile std::sig_atomic_t caught = 0;
bool catching = false;
struct sigaction previousInt;
struct sigaction previousTerm;

void OnStopSignal(int signal) { caught = signal; }

}  // namespace

void CatchStopSignals(bool restart) {
  if (catching) return;
  catching = true;
  caught = 0;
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

}  // namespace host
