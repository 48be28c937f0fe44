// hotkeys.h - the window's own keys: fullscreen, screenshot, recording, releasing the mouse, the
// speed; and the title that shows the speed and a recording. On the program's thread.
#pragma once

#include "sdl_keys.h"

namespace host::windowparts {

struct WindowHost;

void RunHotkey(WindowHost& w, Hotkey hotkey);
// PROGRAM - SPEED, " - recording" while it records, and how to release the mouse while it is
// captured.
void UpdateTitle(WindowHost& w);

}  // namespace host::windowparts
