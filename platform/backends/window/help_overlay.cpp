// help_overlay.cpp - the F1 help composed, kept up to date and drawn.
#include "help_overlay.h"

#include <algorithm>
#include <cstring>

#include "figures.h"
#include "options.h"
#include "window_state.h"

namespace host::windowparts {
namespace {

constexpr double kValuesEverySeconds = 0.25;  // often enough to follow, slow enough to read

// Lines of the help, a blank cell round them all.
class Writer {
 public:
  explicit Writer(HelpScreen& help) : help_(help) {
    std::memset(help.cells, 0, sizeof help.cells);
    help.rows = help.columns = 0;
  }
  // `text` from column `at`, `more` after it from column `moreAt`.
  void Line(std::string_view text, int at = 0, std::string_view more = {}, int moreAt = 0) {
    if (row_ + 2 > HelpScreen::kRows) return;
    ++row_;
    Put(text, 1 + at);
    if (!more.empty()) Put(more, 1 + moreAt);
    help_.rows = row_ + 2;
  }
  // A list of inputs and what they do, the latter in a column of their own.
  void List(std::string_view title, std::span<const HelpLine> lines) {
    if (lines.empty()) return;
    Line(title);
    size_t widest = 0;
    for (const HelpLine& line : lines) widest = std::max(widest, line.input.size());
    for (const HelpLine& line : lines) Line(line.input, 2, line.what, 4 + static_cast<int>(widest));
    Line({});
  }

 private:
  void Put(std::string_view text, int column) {
    for (const char c : text) {
      if (column + 1 >= HelpScreen::kColumns) break;
      help_.cells[row_][column++] = static_cast<unsigned char>(c);
    }
    help_.columns = std::max(help_.columns, column + 1);
  }

  HelpScreen& help_;
  int row_ = 0;
};

// The next comma-separated field of `text` from `at`.
std::string_view NextField(std::string_view text, size_t& at) {
  const size_t end = std::min(text.find(',', at), text.size());
  const std::string_view field = text.substr(at, end - at);
  at = end + 1;
  return field;
}

}  // namespace

void ComposeHelp(HelpScreen& help, const ProgramHelp& program, std::string_view header, std::string_view row) {
  Writer out(help);
  out.Line(program.name, 0, program.about, static_cast<int>(program.name.size()) + 3);
  out.Line({});
  out.List("Keys", program.keys);
  out.List("Mouse", program.mouse);
  out.List("Window", WindowHotkeys());
  if (header.empty()) return;
  out.Line("Now");
  if (row.empty()) {
    out.Line("(values from the next step on)", 2);
    return;
  }
  // "name_of_it [unit]" per column, the step first.
  size_t headerAt = 0, rowAt = 0;
  NextField(header, headerAt);
  NextField(row, rowAt);
  char label[HelpScreen::kColumns];
  char value[HelpScreen::kColumns];
  while (headerAt <= header.size() && rowAt <= row.size()) {
    const std::string_view column = NextField(header, headerAt);
    const std::string_view number = NextField(row, rowAt);
    const size_t bracket = std::min(column.find(" ["), column.size());
    const std::string_view unit =
        bracket < column.size() ? column.substr(bracket + 2, column.size() - bracket - 3) : std::string_view{};
    const size_t labelLength = std::min(bracket, sizeof label - 1);
    std::memcpy(label, column.data(), labelLength);
    std::replace(label, label + labelLength, '_', ' ');
    size_t valueLength = std::min(number.size(), sizeof value - 1);
    std::memcpy(value, number.data(), valueLength);
    if (!unit.empty() && unit != "1" && unit != "index" && unit != "steps") {
      value[valueLength++] = ' ';
      const size_t unitLength = std::min(unit.size(), sizeof value - 1 - valueLength);
      std::memcpy(value + valueLength, unit.data(), unitLength);
      valueLength += unitLength;
    }
    out.Line({label, labelLength}, 2, {value, valueLength}, 22);
  }
}

namespace {

void Compose(WindowHost& w, uint64_t now) {
  Help& help = w.help;
  help.rowsShown = figures::internal::RowsBuilt();
  help.writtenAt = now;
  const std::string_view row = help.rowsShown > 0 ? figures::internal::LatestRow() : std::string_view{};
  ProgramHelp program = HelpFor(platform::ProgramName());
  program.name = platform::ProgramName();  // a program not listed is named too
  ComposeHelp(help.screen, program, figures::internal::Header(), row);
  ++help.screen.version;
  w.showing.mustPresent = true;
}

}  // namespace

void ToggleHelp(WindowHost& w) {
  HelpScreen& screen = w.help.screen;
  screen.open = !screen.open;
  figures::internal::KeepLatestRow(screen.open);
  if (screen.open) {
    Compose(w, Now());
  } else {
    ++screen.version;
    w.showing.mustPresent = true;
  }
}

bool HelpTakesEscape(WindowHost& w) {
  if (!w.help.screen.open) return false;
  ToggleHelp(w);
  return true;
}

void HelpValuesDue(WindowHost& w, uint64_t now) {
  const Help& help = w.help;
  if (!help.screen.open || help.rowsShown == figures::internal::RowsBuilt()) return;
  if (now < help.writtenAt + w.timing.Ticks(kValuesEverySeconds)) return;
  Compose(w, now);
}

const ConsoleFont* HelpFont(const HelpScreen& help, const Rect& picture) {
  const ConsoleFont* large = TextScreenFont();
  if (large != nullptr && picture.w >= help.columns * 8 && picture.h >= help.rows * large->Height()) return large;
  const ConsoleFont* small = GraphicsFont();
  return small != nullptr ? small : large;
}

Rect HelpBox(const HelpScreen& help, const Rect& picture, int fontHeight) {
  const int naturalW = help.columns * 8, naturalH = help.rows * fontHeight;
  if (naturalW <= 0 || naturalH <= 0) return Rect{};
  int w = 0, h = 0;
  const int scale = std::min(picture.w / naturalW, picture.h / naturalH);
  if (scale >= 1) {
    w = naturalW * scale;
    h = naturalH * scale;
  } else {
    const double shrink =
        std::min(static_cast<double>(picture.w) / naturalW, static_cast<double>(picture.h) / naturalH);
    w = std::max(1, static_cast<int>(naturalW * shrink));
    h = std::max(1, static_cast<int>(naturalH * shrink));
  }
  return Rect{picture.x + (picture.w - w) / 2, picture.y + (picture.h - h) / 2, w, h};
}

void DrawHelp(const HelpScreen& help, const ConsoleFont& font, uint8_t* base, int pitch, const Rect& box, uint32_t on,
              uint32_t off) {
  const CellGrid grid{&help.cells[0][0], HelpScreen::kColumns, help.rows, help.columns};
  DrawCellGrid(grid, font, true, base, pitch, box, on, off, nullptr);
}

}  // namespace host::windowparts
