// libFuzzer harness over the script parser: whatever the bytes, Parse either takes the script
// with every value in its range, or names a real line in a message of printable bytes only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host.h"
#include "input_log.h"
#include "machine_internal.h"
#include "picture_files.h"
#include "runtime.h"
#include "script.h"

// The parser plays nothing; what playing would call is never reached here.
namespace host {
// Aborting, instead of doing nothing, turns a call from the parser into playback into a crash that
// the fuzzer reports. The definitions also let the harness link without the real devices.
void KeyStroke(uint8_t, uint8_t) { std::abort(); }
void PointerMoveTo(int, int) { std::abort(); }
void PointerPlacedAt(int, int) { std::abort(); }
void PointerMickeys(int, int) { std::abort(); }
void Button(bool, bool) { std::abort(); }
}  // namespace host
namespace media {
bool WritePicturePng(const std::string&, std::string*, bool, int) { std::abort(); }
bool WritePictureDump(const std::string&, std::string*) { std::abort(); }
}  // namespace media
namespace platform {
void NotePictureInInputLog(std::string_view, std::string_view) { std::abort(); }
int ShotScale() { std::abort(); }
bool ShotSquarePixels() { std::abort(); }
const char* ProgramName() { std::abort(); }
}  // namespace platform
namespace rt {
void Halt(int) { std::abort(); }
namespace internal {
bool KeyWaiting() { std::abort(); }
}  // namespace internal
}  // namespace rt

namespace {

// Aborts instead of returning a failure because libFuzzer takes the signal as a finding and keeps
// the input. Unlike assert, it still works in builds with NDEBUG.
void Check(bool holds, const char* what, std::string_view text) {
  if (!holds) {
    std::fprintf(stderr, "parser invariant broken: %s (script of %zu bytes)\n", what, text.size());
    std::abort();
  }
}

// Holds for signed and unsigned char alike: a byte from 0x80 up is either negative, so below the
// space, or above '~'. Line breaks and tabs fail too.
bool Printable(std::string_view message) {
  for (const char c : message) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Op = platform::Script::Op;
  // The bytes carry no closing NUL, so the length travels with them and a NUL inside the script is
  // ordinary text.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  // Counts a last line without a line break: "key a\nwait 1\nkey" has two breaks but three lines.
  // Empty text has 0 lines, so an error reported for it would fail the line check below.
  if (!text.empty() && text.back() != '\n') ++lines;

  platform::Script script;
  std::string error;
  if (!script.Parse(text, &error)) {
    Check(error.starts_with("script:"), "an error starts with script:LINE:", text);
    char* end = nullptr;
    // Skips the seven characters of "script:", which the check before has shown to be there. For
    // "script:3: ..." strtol reads 3 and leaves end on the colon.
    const long line = std::strtol(error.c_str() + 7, &end, 10);
    Check(line >= 1 && static_cast<std::size_t>(line) <= lines && *end == ':', "an error names a real line", text);
    Check(Printable(error), "an error holds printable bytes only", text);
    Check(error.size() <= 400, "an error is short, however long the line", text);
    return 0;
  }
  int lastLine = 0;
  for (const auto& command : script.Commands()) {
    Check(command.line > lastLine && static_cast<std::size_t>(command.line) <= lines, "lines rise within the text",
          text);
    lastLine = command.line;
    // There is no default, so a new Op passes unchecked until it gets a case here.
    switch (command.op) {
      case Op::Key:
        Check(command.a >= 0 && command.a <= 255 && command.b >= 0 && command.b <= 255, "a key is two bytes", text);
        // With its two neighbours this leaves exactly one of a and b in 1..255: (65, 0) and (0,
        // 59) pass, (0, 0) fails here and (65, 59) fails at the next check.
        Check(command.a != 0 || command.b != 0, "a key types something", text);
        Check(command.a == 0 || command.b == 0, "a key is a character or a scan code", text);
        break;
      case Op::Move:
      case Op::Place:
      case Op::Motion:
        Check(command.a >= -1000000 && command.a <= 1000000 && command.b >= -1000000 && command.b <= 1000000,
              "a move, place or motion lies within -1000000..1000000", text);
        break;
      case Op::Button:
        Check((command.a == 0 || command.a == 1) && (command.b == 0 || command.b == 1),
              "a button is left/right, "
              "down/up",
              text);
        break;
      case Op::Wait:
      case Op::Idle:
        // A count that wrapped round to zero or below while being read would be caught here.
        Check(command.a >= 1, "a pause counts at least one poll", text);
        break;
      case Op::Shot:
      case Op::Dump:
        Check(!command.file.empty() && command.file.find_first_of(" \t\n") == std::string::npos,
              "a picture has a file name of one word", text);
        break;
      case Op::End:
        Check(command.a == 0 && command.b == 0 && command.file.empty(), "an end carries nothing", text);
        break;
    }
  }
  // The same text parses the same way again.
  platform::Script again;
  // A fresh Script and error string keep the first parse from influencing the second; success and
  // the number of commands are compared.
  std::string againError;
  Check(again.Parse(text, &againError) && again.Commands().size() == script.Commands().size(), "parsing is repeatable",
        text);
  return 0;
}
