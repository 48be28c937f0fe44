// The recorder of the browser build: there is no GIF library there, so a recording cannot start
// and says so; everything else has nothing to do.
#include <cstdio>

#include "recorder.h"

namespace recorder {

bool Start(const std::string& path, const Settings&) {
  std::fprintf(stderr, "cannot record %s: no recording in the browser\n", path.c_str());
  return false;
}

bool StartFresh(const Settings&) {
  std::fputs("cannot record: no recording in the browser\n", stderr);
  return false;
}

bool Recording() { return false; }

const std::string& Path() {
  static const std::string none;
  return none;
}

Change Show(uint64_t, uint64_t, const uint8_t*, const uint8_t*, bool) { return Change::kNone; }
bool Stop(uint64_t) { return true; }
void Toggle(const Settings& settings, uint64_t) { StartFresh(settings); }

}  // namespace recorder
