// input_log.h - the session's input kept as a script of the headless machine: every keystroke,
// pointer move, relative motion and button at the poll where the program saw it, and the user's
// screenshots as `shot` lines, after a first line naming the options that make the run the same
// (`# options: --seed N`, `--no-mouse`, the screenshots' `--shot-scale N`), and an `end` where the
// session ended. `PROGRAM --headless --script FILE` takes those options and replays the session
// exactly.
//
// A poll here is what the script's `idle` counts: every poll point but delays, and every look of a
// key read at an empty queue. Input that comes while poll N runs (or during a delay after it) is
// written after an `idle` that ends at poll N (N + 1 for a delay): in the replay it reaches the
// machine at that poll, before the poll answers, as it did.
#pragma once

#include <string>
#include <string_view>

#include "machine_internal.h"

namespace platform {

// Starts keeping the input (again, from nothing); until then, and after a stop, the calls below
// that the runtime's hooks make do nothing.
void StartInputLog();
void StopInputLog();
bool InputLogActive();
// One poll point (not a delay) has been made, or one look of a key read at an empty queue.
void CountPollInInputLog();
// Host input reached the machine (the runtime's input hook).
void NoteInputInInputLog(const rt::internal::HostInput& input);
// A picture written now, as a `shot FILE` or `dump FILE` line (`command`): the user's screenshot,
// or one of the run's own script, so that the replay writes the same files.
void NotePictureInInputLog(std::string_view command, std::string_view file);
// The window wrote a screenshot at `scale` (its own, for --shot-scale window): the replay's
// `shot` lines write at that scale too (the options line says it).
void NoteShotScaleInInputLog(int scale);
// The scale and pixel shape of a script's `shot`: --shot-scale (headless, `window` is the picture
// itself), or the one a replayed session's screenshots were taken at.
int ShotScale();
bool ShotSquarePixels();
// The script so far: the options line, then the commands (the page's shared session goes on).
std::string InputLogText();
// The commands' length so far: it grows with every input, and only then.
std::size_t InputLogLength();
// InputLogText() and an `end` at this poll: a saved session, whose replay ends where it was saved.
std::string SavedSessionText();
// Writes SavedSessionText() to `path`; false with `error` set when it cannot.
bool WriteInputLog(const std::string& path, std::string* error);
// Writes it and says on stderr, in one line naming the program, where it went and how to replay
// it, or why not. False when not.
bool SaveSession(const std::string& path);

}  // namespace platform
