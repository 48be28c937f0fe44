// hotkeys.cpp - fullscreen, screenshots, recordings, the speed, and the title.
#include "hotkeys.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "help_overlay.h"
#include "host.h"
#include "input_log.h"
#include "options.h"
#include "pc.h"
#include "picture_files.h"
#include "recorder.h"
#include "window_state.h"

namespace host::windowparts {
namespace {

// Carries out the window's hotkeys and keeps the title in step with them. RunHotkey hands each key
// to a helper here, the recorder, the pacer or the help. The title is built afresh from the state
// in WindowHost, so state is changed first and UpdateTitle called after. A note set by ShowInTitle
// stays until TitleNoteDue finds its time up.
constexpr double kTitleNoteSeconds = 2.0;

void ToggleFullscreen(WindowHost& w) {
  w.fullscreen = !w.fullscreen;
  SDL_SetWindowFullscreen(w.window, w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  w.presenter.LayoutChanged();
  // The picture itself has not changed, so the new layout has to ask for a present.
  w.showing.mustPresent = true;
}

// --shot-scale, or the window's own: the picture's whole-pixel scale as it is shown now.
int ShotScale(WindowHost& w) {
  const int chosen = platform::CurrentOptions().shotScale;
  // The division rounds down: a picture shown 3.5 times kScreenWidth wide gives 3, and one
  // narrower than kScreenWidth still gives 1.
  return chosen > 0 ? chosen : std::max(1, w.presenter.Mapping().picture.w / pc::kScreenWidth);
}

void WriteScreenshot(WindowHost& w) {
  const std::string name = media::FreshName(platform::ProgramName(), ".png", &w.shotNumber);
  std::error_code ignored;
  std::string error;
  const int scale = ShotScale(w);
  if (media::WritePicturePng(name, &error, w.squarePixels, scale)) {
    // The overload with an error code does not throw; the path is only for the message, as the
    // file is already written.
    const std::filesystem::path where = std::filesystem::absolute(name, ignored);
    std::fprintf(stderr, "%s: screenshot written to %s\n", platform::ProgramName(), where.string().c_str());
    // The scale is noted ahead of the shot it belongs to.
    platform::NoteShotScaleInInputLog(scale);
    platform::NotePictureInInputLog("shot", name);  // the saved session writes it again
    ShowInTitle(w, "screenshot " + name);
  } else {
    std::fprintf(stderr, "%s: screenshot not written: %s\n", platform::ProgramName(), error.c_str());
  }
}

// The session's input so far as a script: PROGRAM-001.txt and on.
void SaveScript(WindowHost& w) {
  platform::SaveSession(media::FreshName(platform::ProgramName(), ".txt", &w.scriptNumber));
}

}  // namespace

void RunHotkey(WindowHost& w, Hotkey hotkey) {
  switch (hotkey) {
    case Hotkey::kNone:
      break;
    case Hotkey::kFullscreen:
      ToggleFullscreen(w);
      break;
    case Hotkey::kScreenshot:
      WriteScreenshot(w);
      break;
    case Hotkey::kSaveScript:
      SaveScript(w);
      break;
    case Hotkey::kRecording:
      recorder::Toggle(w.recordSettings, Now());
      UpdateTitle(w);
      break;
    case Hotkey::kReleaseMouse:
      // Only raises the flag; UpdateCapture acts on it, and a click clears it again while a mouse
      // handler is installed.
      w.capture.releasedByUser = true;
      break;
    case Hotkey::kSlower:
      // The title changes only when the pacer reports a change of speed.
      if (w.pacer.Slower(Now())) UpdateTitle(w);
      break;
    case Hotkey::kFaster:
      if (w.pacer.Faster(Now())) UpdateTitle(w);
      break;
    case Hotkey::kHelp:
      ToggleHelp(w);
      break;
  }
}

void ShowInTitle(WindowHost& w, const std::string& note) {
  // A new note replaces the one showing and starts its own two seconds.
  w.titleNote.text = note;
  w.titleNote.until = Now() + w.timing.Ticks(kTitleNoteSeconds);
  UpdateTitle(w);
}

void TitleNoteDue(WindowHost& w, uint64_t now) {
  // An empty text means no note, so the title is not rebuilt at every call.
  if (w.titleNote.text.empty() || now < w.titleNote.until) return;
  w.titleNote.text.clear();
  UpdateTitle(w);
}

void UpdateTitle(WindowHost& w) {
  const int speed = w.pacer.Speed();
  std::string title = platform::ProgramName();
  title += " - ";
  // Speed 0 reads "max". A program at 18 while recording, mouse free, gets "wave320 - 18 steps/s -
  // recording - F1 help".
  title += speed == 0 ? "max" : std::to_string(speed) + (speed == 1 ? " step/s" : " steps/s");
  if (recorder::Recording()) title += " - recording";
  title += w.capture.captured ? " - Ctrl+F10 releases the mouse" : " - F1 help";
  if (!w.titleNote.text.empty()) title += " - " + w.titleNote.text;
  SDL_SetWindowTitle(w.window, title.c_str());
}

}  // namespace host::windowparts
