// Number formatting, the console line and the way out.
#include <cstdio>
#include <cstdlib>

#include "host.h"
#include "machine_internal.h"
#include "machine_parts.h"
#include "runtime.h"

namespace rt {

namespace {
constexpr int kMaxText = static_cast<int>(sizeof(NumberText::text)) - 1;

NumberText Finish(const char* digits, int length, int width) {
  NumberText result;
  if (length > kMaxText) {
    length = kMaxText;
  }
  if (width > kMaxText) {
    width = kMaxText;
  }
  const int pad = width > length ? width - length : 0;
  for (int i = 0; i < pad; ++i) {
    result.text[i] = ' ';
  }
  for (int i = 0; i < length; ++i) {
    result.text[pad + i] = digits[i];
  }
  result.length = static_cast<uint8_t>(pad + length);
  result.text[result.length] = '\0';
  return result;
}
}  // namespace

NumberText FormatInt(int64_t value, int width) {
  char digits[32];
  const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  return Finish(digits, length, width);
}

NumberText FormatReal(double value, int width, int decimals) {
  if (decimals < 0) {
    decimals = 0;
  }
  if (decimals > 30) {
    decimals = 30;
  }
  if (value == 0.0) {
    value = 0.0;  // -0.0 prints as 0; a small negative that rounds to 0 keeps its sign
  }
  char digits[sizeof(NumberText::text)];
  int length = std::snprintf(digits, sizeof digits, "%.*f", decimals, value);
  if (length < 0) {
    length = 0;
  }
  return Finish(digits, length, width);
}

void WriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  host::ActiveBackend().ConsoleLine(text);
}

void Halt(int code) {
  static bool halting = false;
  std::fflush(stdout);
  std::fflush(stderr);
  if (halting) {
    std::_Exit(code);  // a second way out while the first one shuts down
  }
  halting = true;
  if (!internal::HaltCheckPasses() && code == 0) {
    code = 1;  // the run is over, but what it wrote (its figures) is not all written
  }
  host::ActiveBackend().Shutdown();
  std::exit(code);
}

namespace {
const char* programName = "lattice";
}
void internal::SetProgramName(const char* name) { programName = name; }
const char* internal::ProgramName() { return programName; }

void internal::RuntimeError(const char* format, unsigned long a, unsigned long b) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: runtime error: ", programName);
  std::fprintf(stderr, format, a, b);
  std::fputc('\n', stderr);
  Halt(1);
}

}  // namespace rt
