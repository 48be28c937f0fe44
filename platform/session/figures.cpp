// The --figures file: rows gathered in a buffer and written to the file in whole rows.
#include "figures.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "options.h"

namespace figures {
namespace {

// A view, not a copy: the caller's text must last until Open has read it, as a string literal
// does.
std::string_view registeredHeader;
void (*registeredWriter)() = nullptr;

internal::RowWriter openWriter = nullptr;  // the registered writer while the run watches its steps
bool keepLatest = false;
bool sampleWanted = false;  // the next step's row, once (the page's Values line)
bool rowAgain = false;      // the row of the step that stands, built again for the help
bool rowForFile = true;     // the row being built goes into the file (unless RowWanted said not)
std::FILE* file = nullptr;
std::string filePath;
const char* fileOwner = "";  // the program's name, which its messages begin with
bool writeFailed = false;
char buffer[1 << 16];
std::size_t buffered = 0;
int rowEvery = 1;
// The last row built, kept for the window's help, file or not.
char latest[1024];
std::size_t latestLength = 0;
uint64_t rowsBuilt = 0;

void WriteOut() {
  if (file == nullptr || buffered == 0) {
    buffered = 0;
    return;
  }
  if (!writeFailed && (std::fwrite(buffer, 1, buffered, file) != buffered || std::fflush(file) != 0)) {
    writeFailed = true;
    std::fprintf(stderr, "%s: cannot write %s: %s (no more figures rows are written)\n", fileOwner, filePath.c_str(),
                 std::strerror(errno));
  }
  buffered = 0;
}

void Append(const char* text, std::size_t length) {
  if (file == nullptr || writeFailed) {
    return;
  }
  // A text that does not fit sends the buffer out first: with 65000 bytes held, a row of 600 would
  // pass 65536, so the 65000 go out and the row starts at 0. No row is split between two writes.
  // length itself must not exceed the buffer.
  if (buffered + length > sizeof buffer) {
    WriteOut();
  }
  std::memcpy(buffer + buffered, text, length);
  buffered += length;
}

}  // namespace

int RowEvery() { return rowEvery; }

bool Writing() { return file != nullptr && !writeFailed; }

bool RowOfThisStepWanted() { return rowAgain; }

bool RowWanted(bool forFile) {
  rowForFile = forFile;
  return forFile || keepLatest || sampleWanted;
}

void Register(std::string_view header, void (*writeRow)()) {
  registeredHeader = header;
  registeredWriter = writeRow;
}

// length_ is 0 only before a row's first value, so the row gets no leading comma.
void Row::Separate() {
  if (length_ > 0) {
    text_[length_++] = ',';
  }
}

Row& Row::Add(int64_t value) {
  Separate();
  // The bound stops one byte short of the array, which keeps a place for the line break of End.
  length_ = static_cast<int>(std::to_chars(text_ + length_, text_ + sizeof text_ - 1, value).ptr - text_);
  return *this;
}

Row& Row::Add(double value) {
  Separate();
  // -0.0 compares equal to 0.0, so the test catches both signs.
  if (value == 0.0) {
    value = 0.0;  // no "-0"
  }
#ifdef __EMSCRIPTEN__
  // The browser's C++ library has no to_chars for reals; %.10g is the same text.
  const int room = static_cast<int>(sizeof text_) - 1 - length_;
  const int written = std::snprintf(text_ + length_, static_cast<std::size_t>(room), "%.10g", value);
  length_ += std::clamp(written, 0, room - 1);
#else
  // Ten significant digits without trailing zeros: 0.5 gives "0.5", a third "0.3333333333".
  const auto result = std::to_chars(text_ + length_, text_ + sizeof text_ - 1, value, std::chars_format::general, 10);
  length_ = static_cast<int>(result.ptr - text_);
#endif
  return *this;
}

void Row::End() {
  std::memcpy(latest, text_, static_cast<std::size_t>(length_));
  latestLength = static_cast<std::size_t>(length_);
  ++rowsBuilt;
  sampleWanted = false;
  text_[length_++] = '\n';
  if (rowForFile) Append(text_, static_cast<std::size_t>(length_));
  rowForFile = true;
  length_ = 0;
}

namespace internal {

void Watch() { openWriter = registeredWriter; }

bool Begin(const char* path, const char* programName) {
  if (file != nullptr) std::fclose(file);
  buffered = 0;
  file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: cannot write the figures file %s: %s\n", programName, path, std::strerror(errno));
    return false;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);  // the rows are gathered here, written whole
  filePath = path;
  fileOwner = programName;
  writeFailed = false;
  if (registeredWriter == nullptr) {
    std::fprintf(stderr, "%s: records no figures; %s stays empty\n", programName, path);
    return true;
  }
  Append(registeredHeader.data(), registeredHeader.size());
  Append("\n", 1);
  rowEvery = platform::CurrentOptions().figuresEvery;
  Watch();
  return true;
}

bool Open(const char* path, const char* programName) {
  Close();
  return Begin(path, programName);
}

bool Flush() {
  WriteOut();
  return !writeFailed;
}

std::string_view Header() { return registeredHeader; }

std::string_view LatestRow() { return {latest, latestLength}; }

uint64_t RowsBuilt() { return rowsBuilt; }

void KeepLatestRow(bool keep) {
  keepLatest = keep;
  // The values at once: a paused program builds no row until its next step. With a file open
  // the rows have been built all along.
  if (keep && file == nullptr && registeredWriter != nullptr) {
    rowAgain = true;
    registeredWriter();
    rowAgain = false;
  }
}
void WantLatestRow() { sampleWanted = true; }

const RowWriter* StepWriter() { return &openWriter; }

void Close() {
  openWriter = nullptr;
  keepLatest = false;
  sampleWanted = false;
  if (file != nullptr) {
    std::fclose(file);
  }
  file = nullptr;
  buffered = 0;
  writeFailed = false;
  rowEvery = 1;
}

}  // namespace internal
}  // namespace figures
