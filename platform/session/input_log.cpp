// The session's input as a script, kept in memory while the program runs.
#include "input_log.h"

#include "draw_lanes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine_internal.h"
#include "options.h"
#include "pc_keys.h"
#include "script.h"

namespace platform {
namespace {

// The hooks append finished script lines to commands while active is set. Both that append go
// through ReachPoll() first, so that an idle line brings the script to the right poll.
// InputLogText() puts the options line in front of them on demand. polls and writtenAt must count
// from the same zero, which is why StartInputLog() resets them together.
bool active = false;
uint64_t polls = 0;      // polls finished so far
uint64_t writtenAt = 0;  // the poll the last commands were written for
std::string commands;
int notedShotScale = 0;  // the window's screenshots' scale, 0 before any

// The commands that follow run inside the poll now running (or the next, during a delay).
void ReachPoll() {
  // With polls at 4 and writtenAt at 0, the first command gets "idle 5" before it. A second one in
  // the same poll gets no idle, and one after polls has reached 7 gets "idle 3", from 5 to 8.
  const uint64_t at = polls + 1;
  if (at > writtenAt) {
    commands += "idle " + std::to_string(at - writtenAt) + "\n";
    writtenAt = at;
  }
}

// The script's word for a keystroke: its name, the character itself, its code, or Alt+letter.
std::string KeyWord(int character, int scanCode) {
  const pc::KeyCode code{static_cast<uint8_t>(character), static_cast<uint8_t>(scanCode)};
  for (const pc::NamedKey& key : pc::NamedKeys()) {
    // The names come first: a key that has one is written by it even where its character could
    // stand for itself.
    if (key.code == code) return std::string(key.name);
  }
  if (character == 0) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (pc::AltLetter(letter) == code) return std::string("Alt+") + letter;
    }
    // An empty word tells the caller that the script has no way to write this key.
    return {};
  }
  if (character > ' ' && character <= '~') return std::string(1, static_cast<char>(character));
  char digits[8];
  // At least two digits, so that code 5 becomes "05" and is not taken for the character "5", which
  // the line above returns as itself.
  std::snprintf(digits, sizeof digits, "%02d", character);
  return digits;
}

}  // namespace

void NoteInputInInputLog(const rt::internal::HostInput& input) {
  using Kind = rt::internal::HostInput::Kind;
  if (!active) return;
  ReachPoll();
  const std::string a = std::to_string(input.a), b = std::to_string(input.b);
  switch (input.kind) {
    case Kind::Key:
      if (const std::string word = KeyWord(input.a, input.b); !word.empty()) {
        commands += "key " + word + "\n";
      } else {
        // The key is kept as a comment line; the idle written before it still counts, so later
        // input keeps its poll.
        commands += "# a key the script cannot type: character " + a + ", scan code " + b + "\n";
      }
      break;
    case Kind::MoveTo:
      commands += "move " + a + " " + b + "\n";
      break;
    case Kind::Mickeys:
      commands += "motion " + a + " " + b + "\n";
      break;
    case Kind::PlacedAt:
      commands += "place " + a + " " + b + "\n";
      break;
    case Kind::Button:
      // For a button, b says down or up and a says which one: a = 1, b = 0 gives "release left".
      commands += std::string(input.b != 0 ? "press " : "release ") + (input.a != 0 ? "left" : "right") + "\n";
      break;
  }
}

void StartInputLog() {
  active = true;
  polls = 0;
  writtenAt = 0;
  commands.clear();
  notedShotScale = 0;
}

void StopInputLog() {
  active = false;
  commands.clear();
  // Forgets the window's scale, so that ShotScale() goes back to the option.
  notedShotScale = 0;
}

bool InputLogActive() { return active; }

void CountPollInInputLog() {
  if (active) ++polls;
}

void NotePictureInInputLog(std::string_view command, std::string_view file) {
  if (!active) return;
  ReachPoll();
  commands += command;
  commands += ' ';
  commands += file;
  commands += "\n";
}

void NoteShotScaleInInputLog(int scale) { notedShotScale = scale; }

// A scale noted from the window wins over the option. An option of 0 (window) counts as 1 here.
int ShotScale() { return notedShotScale > 0 ? notedShotScale : std::max(1, CurrentOptions().shotScale); }
// At scale 1 a screenshot's pixel shape is only its pHYs chunk; a replay writes the 4:3 one.
bool ShotSquarePixels() { return ShotScale() > 1 && CurrentOptions().squarePixels; }

std::string InputLogText() {
  std::string text = "# " + std::string(ProgramName()) + ": a session's input; replay it with\n#   " + ProgramName() +
                     " --headless --script FILE (which takes the options below)\n";
  text += kSessionOptionsTag;
  text += " --draws " + std::to_string(rt::kDrawLayoutVersion);
  // Without a seed to name, the option is left out rather than written with a made-up value.
  if (const std::optional<uint64_t> seed = rt::internal::LastSeed()) text += " --seed " + std::to_string(*seed);
  if (CurrentOptions().noMouse) text += " --no-mouse";
  if (ShotScale() > 1)
    text += " --shot-scale " + std::to_string(ShotScale()) + (ShotSquarePixels() ? " --square-pixels" : "");
  text += "\n";
  return text + commands;
}

std::size_t InputLogLength() { return commands.size(); }

std::string SavedSessionText() {
  // Where the session ended, as input now would be: the replay stops there, status 0.
  const uint64_t at = polls + 1;
  // With the last command written for poll 8 and polls at 10, this adds "idle 3" and "end".
  // writtenAt stays as it is, so the log can go on after a save.
  return InputLogText() + (at > writtenAt ? "idle " + std::to_string(at - writtenAt) + "\n" : "") + "end\n";
}

bool WriteInputLog(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = SavedSessionText();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Kept before fclose, which may set errno itself; the message below takes this one when the
  // write fell short.
  const int writeError = errno;
  // fclose comes first in the test so that the file is closed even after a short write. Its result
  // counts too, since buffered bytes may fail only when they are flushed here.
  if (std::fclose(file) != 0 || !written) {
    *error = "cannot write " + path + ": " + std::strerror(written ? errno : writeError);
    return false;
  }
  return true;
}

bool SaveSession(const std::string& path) {
  std::string error;
  if (!WriteInputLog(path, &error)) {
    std::fprintf(stderr, "%s: session not saved: %s\n", ProgramName(), error.c_str());
    return false;
  }
  std::string where = path;
  char folder[4096];
  // A relative path is shown with the current folder in front; if that cannot be read, the path is
  // shown as given.
  if (!path.starts_with('/') && getcwd(folder, sizeof folder) != nullptr) where = std::string(folder) + "/" + path;
  std::fprintf(stderr, "%s: session saved as a script to %s (replay: %s --headless --script %s)\n", ProgramName(),
               where.c_str(), ProgramName(), path.c_str());
  return true;
}

}  // namespace platform
