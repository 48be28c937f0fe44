// The input script: parsed whole before the program starts, then played at the poll points.
#include "script.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "pc_keys.h"
#include "runtime.h"

namespace platform {
namespace {

// The words are views into line, valid only while the script text lives. A run of blanks and tabs
// counts as one break and no word is ever empty, so Parse may read words[0][0] unchecked.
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
    // Trailing blanks leave end equal to at; without the test they would add an empty word.
    if (end > at) {
      words.push_back(line.substr(at, end - at));
    }
    at = end;
  }
  return words;
}

template <typename T>
bool ParseNumber(std::string_view word, T lowest, T highest, T* value) {
  T parsed{};
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (!word.empty() && word[0] == '+') {
    return false;
  }
  // from_chars stops at the first character it cannot use, so "12x" gives 12 with end short of
  // last and is refused. A number too large for T comes back as an error, not wrapped.
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end != last || parsed < lowest || parsed > highest) {
    return false;
  }
  *value = parsed;
  return true;
}

// Appended piece by piece: GCC 12 takes "'" + std::string(word) for an overlapping copy.
std::string Quoted(std::string_view word) {
  std::string quoted = "'";
  quoted += word;
  quoted += '\'';
  return quoted;
}

}  // namespace

bool Script::Parse(std::string_view text, std::string* error) {
  commands_.clear();
  next_ = 0;
  remaining_ = 0;
  int lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    // Steps over the line break. For a last line without one, at becomes size + 1, which ends the
    // loop as well.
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
    // Blank and comment lines are skipped after lineNumber has counted them, so messages and
    // Command::line give the line as an editor shows it.
    if (words.empty() || words[0][0] == '#') {
      continue;
    }
    const std::string_view name = words[0];
    std::size_t arguments = 0;
    // Op::Key only fills the place; each branch below sets the op. The line number stays with the
    // command for the message Run prints if a picture cannot be written.
    Command command{Op::Key, lineNumber, 0, 0, {}};
    if (name == "key") {
      arguments = 1;
    } else if (name == "move") {
      arguments = 2;
    } else if (name == "press" || name == "release" || name == "wait" || name == "idle" || name == "shot" ||
               name == "dump") {
      arguments = 1;
    } else {
      return fail("unknown command " + Quoted(name));
    }
    if (words.size() < 1 + arguments) {
      return fail(std::string(name) + " needs " + (arguments == 1 ? "an argument" : "two arguments"));
    }
    // Beyond its arguments a line may only carry a comment.
    if (words.size() > 1 + arguments && words[1 + arguments][0] != '#') {
      return fail("unexpected " + Quoted(words[1 + arguments]) + " after " + std::string(name));
    }
    const std::string_view argument = words[1];
    if (name == "key") {
      command.op = Op::Key;
      // One character is that character, digits too: "key 5" types '5' (code 53), while code 5 has
      // to be written "05".
      if (argument.size() == 1) {
        command.a = static_cast<unsigned char>(argument[0]);
      } else {
        int code = 0;
        bool known = false;
        if (const std::optional<pc::KeyCode> key = pc::KeyNamed(argument)) {
          command.a = key->character;
          command.b = key->scanCode;
          known = true;
        }
        // A name wins over a number. A code sets only the character and leaves the scan code 0;
        // the limit 255 keeps Run's cast to uint8_t exact.
        if (!known && ParseNumber(argument, 1, 255, &code)) {
          command.a = code;
          known = true;
        }
        if (!known) {
          return fail("unknown key " + Quoted(argument) +
                      " (one character, a code 1..255, or a name such as Escape, Up, F1)");
        }
      }
    } else if (name == "move") {
      command.op = Op::Move;
      int x = 0;
      int y = 0;
      // The bounds lie well inside int, so the casts in Run lose nothing.
      if (!ParseNumber(words[1], -1000000, 1000000, &x) || !ParseNumber(words[2], -1000000, 1000000, &y)) {
        return fail("move needs two whole numbers X Y (picture pixels)");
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
      // A count of 0 must not get through: CountPoll takes remaining_ == 0 for "not waiting", so
      // the commands after it would never run. The upper bound is INT64_MAX, the most that
      // command.a holds.
      if (!ParseNumber<uint64_t>(argument, 1, UINT64_MAX >> 1, &count)) {
        return fail(std::string(name) + " needs a count of at least 1, not " + Quoted(argument));
      }
      command.a = static_cast<int64_t>(count);
    } else {
      command.op = name == "shot" ? Op::Shot : Op::Dump;
      command.file = std::string(argument);
    }
    // When a later line fails, the commands before it stay in commands_ until the next Parse
    // clears them.
    commands_.push_back(std::move(command));
  }
  return true;
}

bool Script::Load(const std::string& path, std::string* error) {
  std::string text;
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    // Binary mode leaves the line ends as they are; Parse drops the '\r' of a CR LF pair itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *error = "cannot read the script " + path;
      return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    text = whole.str();
  }
  return Parse(text, error);
}

// The commands before the first wait or idle run here at once, before any poll is counted.
void Script::Start() {
  next_ = 0;
  remaining_ = 0;
  RunUntilPause();
}

// Delays never count. A wait counts key tests only, an idle every other poll too: after "wait 2"
// the polls key test, other, key test end the pause at the third.
void Script::CountPoll(host::PollKind kind) {
  if (remaining_ == 0 || kind == host::PollKind::Delay) {
    return;
  }
  if (countingKeyTests_ && kind != host::PollKind::KeyTest) {
    return;
  }
  // The next commands run inside the poll that ends the count, so their input is in the machine
  // when that poll goes on.
  if (--remaining_ == 0) {
    RunUntilPause();
  }
}

void Script::RunUntilPause() {
  while (next_ < commands_.size()) {
    // remaining_ is 0 while commands run, so a poll made during one returns at the first test of
    // CountPoll and does not start this loop a second time.
    const Command& command = commands_[next_++];
    if (command.op == Op::Wait || command.op == Op::Idle) {
      remaining_ = static_cast<uint64_t>(command.a);
      countingKeyTests_ = command.op == Op::Wait;
      return;
    }
    Run(command);
  }
}

void Script::Run(const Command& command) {
  std::string error;
  bool written = true;
  switch (command.op) {
    case Op::Key:
      host::KeyStroke(static_cast<uint8_t>(command.a), static_cast<uint8_t>(command.b));
      break;
    case Op::Move:
      host::PointerMoveTo(static_cast<int>(command.a), static_cast<int>(command.b));
      break;
    case Op::Button:
      host::Button(command.a != 0, command.b != 0);
      break;
    case Op::Shot:
      written = host::WritePicturePng(command.file, &error);
      break;
    case Op::Dump:
      written = host::WritePictureDump(command.file, &error);
      break;
    // RunUntilPause keeps the pauses to itself; the cases only complete the switch.
    case Op::Wait:
    case Op::Idle:
      break;
  }
  // written starts true, so only a shot or a dump can end the run here.
  if (!written) {
    std::fprintf(stderr, "script:%d: %s\n", command.line, error.c_str());
    rt::Halt(1);
  }
}

}  // namespace platform

namespace platform {
namespace {
// Null until SetRunScript; the script belongs to the caller, and nothing here deletes it.
Script* runScript = nullptr;
}
Script* RunScript() { return runScript; }
void SetRunScript(Script* script) { runScript = script; }
}  // namespace platform
