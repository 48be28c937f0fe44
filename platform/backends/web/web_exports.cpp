// The functions the page calls while the program is suspended (web/page/record.js, figures.js,
// share.js): recording on and off, the figures' rows flushed into the page's file system, and
// the session's input as a script to put into a shared address.
#include "web_exports.h"

#include <emscripten.h>

#include <string>

#include "figures.h"
#include "input_log.h"
#include "options.h"
#include "poll_policy.h"
#include "record_settings.h"
#include "recorder.h"

namespace host {
namespace {

// The recorder's clock: the page's in microseconds.
uint64_t RecordClock() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

}  // namespace

void RecordPresented(const uint8_t* picture, const uint8_t* registers, bool onAGridMoment) {
  if (!recorder::Recording()) return;
  const uint64_t now = RecordClock();
  recorder::Show(now, now, registers != nullptr ? picture : nullptr, registers, onAGridMoment);
}

void StopRecording() { recorder::Stop(RecordClock()); }

}  // namespace host

// Ctrl+F7 and the Record button: starts a recording into PROGRAM-NNN.gif at `scale` (1: the
// picture itself; 2: 640 x 480 as shown), or stops the one running. Returns whether one runs now.
extern "C" EMSCRIPTEN_KEEPALIVE int WebToggleRecording(int scale) {
  // The grid of the window's recordings: the page presents at the display's rate as well.
  recorder::Settings settings =
      host::RecordSettingsFor(platform::CurrentOptions(), 1000000, recorder::kMostFramesPerSecond, false);
  settings.scale = scale;
  recorder::Toggle(settings, host::RecordClock());
  return recorder::Recording() ? 1 : 0;
}

// Begins the figures file now, in the running program, where the page reads it (figures.js): the
// header, then a row for each step from the next on (the chart turned on mid-run). 0 when the file
// cannot be made.
extern "C" EMSCRIPTEN_KEEPALIVE int WebBeginFigures() {
  return figures::internal::Begin("/figures.csv", platform::ProgramName()) ? 1 : 0;
}

// The figures' rows so far into the --figures file, for the page to read. 0 after a failed write.
extern "C" EMSCRIPTEN_KEEPALIVE int WebFlushFigures() { return figures::internal::Flush() ? 1 : 0; }

// Ctrl+F8: the session as a saved script (it ends where it was saved); valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebSavedSession() {
  static std::string text;
  text = platform::SavedSessionText();
  return text.c_str();
}

// The Values line: asks for the row of the next step, and gives the last one asked for ("" before
// any) and the header that names its columns.
extern "C" EMSCRIPTEN_KEEPALIVE void WebWantFiguresSample() { figures::internal::WantLatestRow(); }
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebFiguresSample() {
  static std::string row;
  row = figures::internal::LatestRow();
  return row.c_str();
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebFiguresHeader() {
  static std::string header;
  header = figures::internal::Header();
  return header.c_str();
}

// The session's input so far as a script of the headless machine; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebInputLog() {
  static std::string text;
  text = platform::InputLogText();
  return text.c_str();
}

// The log's length, cheap to ask at every frame: a shared address is stale once it grows.
extern "C" EMSCRIPTEN_KEEPALIVE int WebInputLogLength() { return static_cast<int>(platform::InputLogLength()); }

// 1 while the run's script still plays (the page holds the user's input back until it ends).
extern "C" EMSCRIPTEN_KEEPALIVE int WebScriptPlaying() { return host::ScriptPlays() ? 1 : 0; }
