// What the native and the page's recorder share: the fresh names and the hotkey's toggle.
#include "picture_files.h"
#include "recorder.h"

namespace recorder {
namespace {

int freshNumber = 0;

}  // namespace

bool StartFresh(const Settings& settings) {
  return Start(media::FreshName(settings.programName, ".gif", &freshNumber), settings);
}

void Toggle(const Settings& settings, uint64_t now) {
  if (Recording()) {
    Stop(now);
  } else if (StartFresh(settings)) {
    Show(now, now);
  }
}

}  // namespace recorder
