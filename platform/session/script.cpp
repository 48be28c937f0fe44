// The input script: parsed whole before the program starts, then played at the poll points.
#include "script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "input_log.h"
#include "machine_internal.h"
#include "options.h"
#include "numbers.h"
#include "pc_keys.h"
#include "picture_files.h"
#include "runtime.h"

namespace platform {
namespace {

// Turns the text of an input script into a list of checked commands and plays them while the
// program polls. Load reads the bytes; Parse splits them into lines and words and stops at the
// first bad line. Start runs the commands up to the first pause, then CountPoll counts that pause
// down and RunUntilPause carries on to the next, handing each command to Run. The place in the
// script is shared through next_, remaining_ and pause_, so a successful Parse comes first, then
// Start, then the polls. StallMessage and RanOutMessage explain why playing cannot go on.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
      ++at;
    }
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
      ++end;
    }
    // Blanks at the end of a line leave end equal to at, so no empty word is stored; Parse relies
    // on this when it looks at a word's first character.
    if (end > at) {
      words.push_back(line.substr(at, end - at));
    }
    at = end;
  }
  return words;
}

// Bytes other than ' ' to '~', and the backslash, as \xNN: a message never carries raw bytes.
std::string Escaped(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative; as unsigned they compare above
    // '~' and are escaped. A tab becomes \x09.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte > '~' || byte == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

// A word of the script as messages show it: escaped, quoted, cut after 40 bytes with its length.
std::string Quoted(std::string_view word) {
  constexpr std::size_t kShownBytes = 40;
  std::string shown = "'";
  // The cut comes before the escaping, so 40 unprintable bytes show as 160 characters, and the
  // length given is that of the raw word.
  shown += Escaped(word.substr(0, kShownBytes));
  shown += '\'';
  if (word.size() > kShownBytes) {
    shown += "... (" + std::to_string(word.size()) + " bytes)";
  }
  return shown;
}

// The whole of a file descriptor; false with errno set when a read fails.
bool ReadAll(int fd, std::string* text) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) {
      return true;
    }
    if (got < 0) {
      // A signal that interrupts the read is no failure: the same read is made again and nothing
      // already appended is lost.
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text->append(buffer, static_cast<std::size_t>(got));
  }
}

std::string UnknownKey(std::string_view word) {
  return "unknown key " + Quoted(word) +
         " (a visible character ! to ~, a code 01..255 of two or more digits, or a name such as Escape, Up, F1, Alt+Q)";
}

// Small enough for an int, so the casts in Run lose nothing.
constexpr int64_t kMoveLimit = 1000000;
// 2^63-1, the largest count that fits the signed field a of a Command; RunUntilPause casts it back
// unchanged.
constexpr uint64_t kLongestPause = UINT64_MAX >> 1;

}  // namespace

std::optional<std::vector<std::string_view>> SessionOptionsWords(std::string_view line) {
  if (!line.starts_with(kSessionOptionsTag)) return std::nullopt;
  return Words(line.substr(kSessionOptionsTag.size()));
}

int Script::DrawsVersion() const {
  if (sessionOptionsLine_ == 0) return 0;
  // Stops one word early because the value follows the option: a last word --draws has no value
  // and counts as not named. The first --draws with a value decides: "--draws 2" gives 2, "--draws
  // 0" gives -1.
  for (std::size_t w = 0; w + 1 < sessionOptions_.size(); ++w) {
    if (sessionOptions_[w] != "--draws") continue;
    int version = 0;
    return ParseWholeNumber(std::string_view(sessionOptions_[w + 1]), 1, 999, &version) ? version : -1;
  }
  return 1;
}

bool Script::Parse(std::string_view text, std::string* error) {
  // Everything from an earlier parse is dropped first, so a Script can be parsed again. After a
  // failure the commands before the bad line remain in the list.
  commands_.clear();
  sessionOptions_.clear();
  sessionOptionsLine_ = 0;
  next_ = 0;
  remaining_ = 0;
  pause_ = 0;
  int lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    // Steps over the newline. For a last line without one this lands past the end and stops the
    // loop; a final newline adds no empty line.
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::vector<std::string_view> words = Words(line);
    auto fail = [&](const std::string& message) {
      *error = "script:" + std::to_string(lineNumber) + ": " + message;
      return false;
    };
    if (words.empty() || words[0][0] == '#') {
      const auto options = SessionOptionsWords(line);
      // Only the first options line ahead of every command counts; later ones are plain comments.
      // Line numbers start at 1, so 0 can stand for none.
      if (options && commands_.empty() && sessionOptionsLine_ == 0) {
        // Copied into strings, because the words are views into the text, and Load's text is gone
        // once it returns.
        sessionOptions_.assign(options->begin(), options->end());
        sessionOptionsLine_ = lineNumber;
      }
      continue;
    }
    const std::string_view name = words[0];
    std::size_t arguments = 0;
    Command command{Op::Key, lineNumber, 0, 0, {}};
    if (name == "key") {
      arguments = 1;
    } else if (name == "end") {
      arguments = 0;
    } else if (name == "move" || name == "place" || name == "motion") {
      arguments = 2;
    } else if (name == "press" || name == "release" || name == "wait" || name == "idle" || name == "shot" ||
               name == "dump") {
      arguments = 1;
    } else {
      return fail("unknown command " + Quoted(name));
    }
    // Checked before words[1] and words[2] are read below.
    if (words.size() < 1 + arguments) {
      return fail(std::string(name) + " needs " + (arguments == 1 ? "an argument" : "two arguments"));
    }
    if (name == "end") {
      command.op = Op::End;
      commands_.push_back(std::move(command));
      continue;
    }
    // Beyond its arguments a line may only carry a comment.
    if (words.size() > 1 + arguments && words[1 + arguments][0] != '#') {
      return fail("unexpected " + Quoted(words[1 + arguments]) + " after " + std::string(name));
    }
    const std::string_view argument = words[1];
    if (name == "key") {
      command.op = Op::Key;
      if (argument.size() == 1) {
        // One character types itself, digits too: `key 0` is the digit. A control byte or one
        // past ASCII is no character of a script (write its code: 01, 200).
        const auto byte = static_cast<unsigned char>(argument[0]);
        if (byte <= ' ' || byte > '~') {
          return fail(UnknownKey(argument));
        }
        command.a = byte;
      } else {
        int code = 0;
        bool known = false;
        std::optional<pc::KeyCode> key = pc::KeyNamed(argument);
        // Four characters of "Alt+" and one letter, so argument[4] is the letter: Q in Alt+Q.
        if (!key && argument.size() == 5 && argument.starts_with("Alt+")) key = pc::AltLetter(argument[4]);
        if (key) {
          command.a = key->character;
          command.b = key->scanCode;
          known = true;
        }
        // Names are tried first, then decimal codes. One-character words never get here, so "key
        // 7" types the digit (code 55) while "key 07" gives code 7. A code leaves the scan code at
        // 0.
        if (!known && ParseWholeNumber(argument, 1, 255, &code)) {
          command.a = code;
          known = true;
        }
        if (!known) {
          return fail(UnknownKey(argument));
        }
      }
    } else if (name == "move" || name == "place" || name == "motion") {
      command.op = name == "move" ? Op::Move : name == "place" ? Op::Place : Op::Motion;
      const char* what = command.op == Op::Motion ? " DX DY from -1000000 to 1000000 (mickeys), not "
                                                  : " X Y from -1000000 to 1000000 (picture pixels), not ";
      int64_t x = 0;
      int64_t y = 0;
      // Each word is paired with the variable it fills, so the message quotes the coordinate that
      // is wrong: "move 5 x" complains about x.
      for (const auto& [word, value] : {std::pair{words[1], &x}, std::pair{words[2], &y}}) {
        if (!ParseWholeNumber(word, -kMoveLimit, kMoveLimit, value)) {
          return fail(std::string(name) + " needs two whole numbers" + what + Quoted(word));
        }
      }
      command.a = x;
      command.b = y;
    } else if (name == "press" || name == "release") {
      command.op = Op::Button;
      if (argument != "left" && argument != "right") {
        return fail(std::string(name) + " needs left or right, not " + Quoted(argument));
      }
      command.a = argument == "left" ? 1 : 0;
      command.b = name == "press" ? 1 : 0;
    } else if (name == "wait" || name == "idle") {
      command.op = name == "wait" ? Op::Wait : Op::Idle;
      uint64_t count = 0;
      // A count of 0 is refused because remaining_ at 0 means that no pause is being played.
      if (!ParseWholeNumber<uint64_t>(argument, 1, kLongestPause, &count)) {
        return fail(std::string(name) + " needs a count from 1 to 9223372036854775807, not " + Quoted(argument));
      }
      command.a = static_cast<int64_t>(count);
    } else {
      command.op = name == "shot" ? Op::Shot : Op::Dump;
      command.file = std::string(argument);
    }
    commands_.push_back(std::move(command));
  }
  return true;
}

bool Script::Load(const std::string& path, std::string* error) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string text;
  const bool read = fd >= 0 && ReadAll(fd, &text);
  // Saved before close, which may change errno; strerror needs the value left by the failed open
  // or read.
  const int readError = errno;
  if (fd > 0) {
    close(fd);
  }
  if (!read) {
    *error = std::string("cannot read the script ") + (standardInput ? "from standard input" : path) + ": " +
             std::strerror(readError);
    return false;
  }
  return Parse(text, error);
}

void Script::Start() {
  next_ = 0;
  remaining_ = 0;
  pollsSinceKeyTest_ = 0;
  pollsSinceKeyRead_ = 0;
  RunUntilPause();
}

// Both stall counters are kept even when no pause is running, since RanOutMessage needs the key
// reads counted after the last command. Delays count for nothing.
void Script::CountPoll(host::PollKind kind) {
  if (kind == host::PollKind::Delay) {
    return;
  }
  pollsSinceKeyTest_ = kind == host::PollKind::KeyTest ? 0 : pollsSinceKeyTest_ + 1;
  pollsSinceKeyRead_ = kind == host::PollKind::KeyRead ? 0 : pollsSinceKeyRead_ + 1;
  if (remaining_ == 0) {
    return;
  }
  // A wait goes down only at key tests, an idle at key reads and mouse reads too.
  if (commands_[pause_].op == Op::Wait && kind != host::PollKind::KeyTest) {
    return;
  }
  // The commands after the pause run inside the poll that ends it. With "wait 2" then "key a", the
  // first key test leaves 1, and the second reaches 0 and types the a.
  if (--remaining_ == 0) {
    RunUntilPause();
  }
}

std::string Script::StallMessage() const {
  // Only a wait can stall this way: the polls counted here without a key test would each have
  // shortened an idle. With remaining_ at 0, pause_ may be out of date, so that is tested first.
  if (remaining_ == 0 || commands_[pause_].op != Op::Wait || pollsSinceKeyTest_ < kStallPolls) {
    return "";
  }
  const Command& wait = commands_[pause_];
  return "script:" + std::to_string(wait.line) + ": wait " + std::to_string(wait.a) + " saw no key test in " +
         std::to_string(kStallPolls) + " polls: the program reads only the mouse here (idle counts mouse reads)";
}

std::string Script::RanOutMessage(bool keyWaiting) const {
  // A queued key buys time: the run goes on until kStallPolls polls have passed without a key
  // read. With no key queued the message comes at once.
  if (!Ended() || (keyWaiting && pollsSinceKeyRead_ < kStallPolls)) {
    return "";
  }
  // Must come before commands_.back(), which needs at least one command; a script of comments
  // alone parses well and ends up here.
  if (commands_.empty()) {
    return "script: no commands, and the program still runs";
  }
  const std::string where = "script:" + std::to_string(commands_.back().line) + ": the script ran out here";
  if (!keyWaiting) {
    return where + " while the program still runs";
  }
  return where + " with a key still queued that the program has not read in " + std::to_string(kStallPolls) +
         " polls (it reads only the mouse here)";
}

void Script::RunUntilPause() {
  while (next_ < commands_.size()) {
    // The place moves on before the command is handled, so a pause is not met again when its count
    // runs out. After a final wait next_ is already at the end, and only remaining_ keeps Ended()
    // false.
    const std::size_t at = next_++;
    const Command& command = commands_[at];
    if (command.op == Op::Wait || command.op == Op::Idle) {
      remaining_ = static_cast<uint64_t>(command.a);
      pause_ = at;
      // The stall is measured from the start of this wait, not from key tests missed during an
      // earlier idle.
      pollsSinceKeyTest_ = 0;
      return;
    }
    Run(command);
  }
  pollsSinceKeyRead_ = 0;  // the program's time to read what is queued starts with the end
}

void Script::Run(const Command& command) {
  std::string error;
  // Stays true for commands that write no file, so only a failed shot or dump ends the run with
  // status 1.
  bool written = true;
  switch (command.op) {
    case Op::Key:
      host::KeyStroke(static_cast<uint8_t>(command.a), static_cast<uint8_t>(command.b));
      break;
    case Op::Move:
      host::PointerMoveTo(static_cast<int>(command.a), static_cast<int>(command.b));
      break;
    case Op::Place:
      host::PointerPlacedAt(static_cast<int>(command.a), static_cast<int>(command.b));
      break;
    case Op::Motion:
      host::PointerMickeys(static_cast<int>(command.a), static_cast<int>(command.b));
      break;
    case Op::Button:
      host::Button(command.a != 0, command.b != 0);
      break;
    case Op::Shot:
      written = media::WritePicturePng(command.file, &error, ShotSquarePixels(), ShotScale());
      NotePictureInInputLog("shot", command.file);
      break;
    case Op::Dump:
      written = media::WritePictureDump(command.file, &error);
      NotePictureInInputLog("dump", command.file);
      break;
    case Op::End:
      rt::Halt(0);
    // RunUntilPause handles the pauses itself and never passes them here.
    case Op::Wait:
    case Op::Idle:
      break;
  }
  if (!written) {
    std::fprintf(stderr, "%s: script:%d: %s\n", ProgramName(), command.line, Escaped(error).c_str());
    rt::Halt(1);
  }
}

}  // namespace platform

namespace platform {
namespace {
Script* runScript = nullptr;
}
Script* RunScript() { return runScript; }
void SetRunScript(Script* script) { runScript = script; }
}  // namespace platform

namespace platform {
bool ScriptTypedKeyAtEmptyRead() {
  Script* script = RunScript();
  // Once the script has ended the look is not counted, and the caller is told that nothing was
  // typed.
  if (script == nullptr || script->Ended()) return false;
  // Counted as a key test so that a wait can end here: with "wait 1" then "key a" pending, this
  // call types the a and the queue is no longer empty. With "wait 3" it takes three such looks.
  script->CountPoll(host::PollKind::KeyTest);
  return rt::internal::KeyWaiting();
}
}  // namespace platform
