// script.h - the input script of a run: one command a line, read and checked as a whole before
// the program starts, then played at the poll points by whichever backend runs.
//
//   key K          a keystroke: one visible character (! to ~), a decimal code 1..255 of two or
//                  more digits (07, 27), a key name (Escape, Up, F1), or Alt+A .. Alt+Z
//   move X Y       the host pointer to (X, Y) in picture pixels, each -1000000..1000000
//   place X Y      the same without motion (a window that puts its pointer back): the polled
//                  position follows, the event mouse sees nothing
//   motion DX DY   relative motion in mickeys, as a captured mouse gives it, each -1000000..1000000
//   press B, release B   B = left | right
//   wait N         until N more key tests have been made (N 1..2^63-1); the next commands run
//                  inside the N-th
//   idle N         the same, counting polls of any kind (key tests, key reads, mouse reads)
//   shot FILE      the picture as an indexed PNG;  dump FILE   picture bytes then registers
//   end            the run stops here with status 0 (where a saved session ended)
//
// A saved session's first lines carry `# options: --draws N --seed N ...`: the options that make
// its replay the same, which a run of the script takes (the command line's win); --draws is the
// layout of the random draws it was made with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"

namespace platform {

// The comment that begins a saved session's options line.
inline constexpr std::string_view kSessionOptionsTag = "# options:";
// The words of a session's options line; nullopt for any other line.
std::optional<std::vector<std::string_view>> SessionOptionsWords(std::string_view line);

class Script {
 public:
  enum class Op { Key, Move, Place, Motion, Button, Wait, Idle, Shot, Dump, End };
  struct Command {
    Op op;
    int line;
    int64_t a = 0;  // key: character; move, place: x; motion: dx; button: left (1) or right (0); wait/idle: count
    int64_t b = 0;  // key: scan code; move, place: y; motion: dy; button: down (1) or up (0)
    std::string file;
  };

  // Reads and checks the whole text. False with `error` = "script:LINE: message".
  bool Parse(std::string_view text, std::string* error);
  // Reads the file ("-" for standard input), then Parse.
  bool Load(const std::string& path, std::string* error);

  // Runs the commands before the first wait or idle.
  void Start();
  // Counts one poll of the program; when it ends the pause, runs the commands up to the next one.
  void CountPoll(host::PollKind kind);
  // Every command has run.
  bool Ended() const { return next_ >= commands_.size() && remaining_ == 0; }

  // Polls in a row without what the script waits for, after which the run is stuck.
  static constexpr uint64_t kStallPolls = 1000000;
  // "script:LINE: why" when the script can no longer be played as written, else "": a `wait`
  // has seen no key test in kStallPolls polls (the program reads only the mouse there).
  std::string StallMessage() const;
  // False while neither StallMessage nor RanOutMessage can give a reason: the cheap test made at
  // every poll.
  bool MayBeStuck() const { return Ended() || pollsSinceKeyTest_ >= kStallPolls; }
  // For a run that has played the whole script: "script:LINE: why" when it must end, else "".
  // It may go on only while a key is queued and the program reads keys within kStallPolls polls.
  std::string RanOutMessage(bool keyWaiting) const;

  const std::vector<Command>& Commands() const { return commands_; }
  // The words of the options line before the first command, and its line (0: none).
  const std::vector<std::string>& SessionOptions() const { return sessionOptions_; }
  int SessionOptionsLine() const { return sessionOptionsLine_; }
  // The layout of the draws the options line names (--draws N), 1 where it names none (a session
  // saved before the layout had a number), -1 for a value this build never writes; 0 without an
  // options line (a script written by hand).
  int DrawsVersion() const;

 private:
  void RunUntilPause();
  void Run(const Command& command);

  std::vector<Command> commands_;
  std::vector<std::string> sessionOptions_;
  int sessionOptionsLine_ = 0;
  std::size_t next_ = 0;
  uint64_t remaining_ = 0;  // polls still to come in the current pause
  std::size_t pause_ = 0;   // index of the wait or idle being played
  uint64_t pollsSinceKeyTest_ = 0;
  uint64_t pollsSinceKeyRead_ = 0;
};

}  // namespace platform

namespace platform {
// The script of this run, loaded at start-up; nullptr when the run has none.
Script* RunScript();
void SetRunScript(Script* script);  // not owned
}  // namespace platform

namespace platform {
// A key read found the queue empty while the run's script still plays: that look counts as one
// key test of the script's wait. True when the script then typed a key.
bool ScriptTypedKeyAtEmptyRead();
}  // namespace platform
