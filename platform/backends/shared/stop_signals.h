// stop_signals.h - SIGINT and SIGTERM caught as a request to end the run, for the backends that
// must end it their own way (the window at its next poll point, the headless machine that records
// at its next step, so that the recording is left whole). One catcher for both.
#pragma once

namespace host {

// Installs the catcher (once; the handlers before it are kept). With `restart`, system calls
// interrupted by the signal go on; without, a blocking wait returns so that it sees the request.
void CatchStopSignals(bool restart);
// The previous handlers back; a caught signal is forgotten.
void ReleaseStopSignals();
// The signal caught since CatchStopSignals, or 0.
int CaughtStopSignal();
// A descriptor that turns readable when a stop signal is caught (the handler writes to it), so
// that a wait on descriptors ends; -1 when there is none.
int StopSignalDescriptor();

}  // namespace host
