// record_settings.h - a recording's settings from the run's options (--record-fps, --record-max)
// and the backend's clock, for the backends that record.
#pragma once

#include <cstdint>

#include "options.h"
#include "recorder.h"

namespace host {

// The options' rate and cap, else the backend's default rate; fresh names take the program's.
inline recorder::Settings RecordSettingsFor(const platform::Options& options, uint64_t ticksPerSecond,
                                            int defaultFramesPerSecond, bool announce) {
  recorder::Settings chosen;
  chosen.framesPerSecond = options.recordFramesPerSecond > 0 ? options.recordFramesPerSecond : defaultFramesPerSecond;
  chosen.maxBytes = options.recordMaxMegabytes * 1000000;
  chosen.ticksPerSecond = ticksPerSecond;
  chosen.announce = announce;
  chosen.programName = platform::ProgramName();
  return chosen;
}

}  // namespace host
