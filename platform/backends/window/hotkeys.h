// hotkeys.h - the window's own keys: fullscreen, screenshot, recording, releasing the mouse, the
// speed; and the title that shows the speed and a recording. On the program's thread.
#pragma once

#include <cstdint>
#include <string>

#include "sdl_keys.h"

namespace host::windowparts {

struct WindowHost;

void RunHotkey(WindowHost& w, Hotkey hotkey);
// `note` in the title for two seconds (a screenshot's name).
void ShowInTitle(WindowHost& w, const std::string& note);
// At a poll point or a wake: the note's time is up, the title goes back.
void TitleNoteDue(WindowHost& w, uint64_t now);
// PROGRAM - SPEED, " - recording" while it records, how to release the mouse while it is
// captured, and a note for a moment.
void UpdateTitle(WindowHost& w);

}  // namespace host::windowparts
