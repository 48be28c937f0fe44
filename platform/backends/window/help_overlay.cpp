// help_overlay.cpp - the F1 help composed, kept up to date and drawn.
#include "help_overlay.h"

#include <algorithm>
#include <cstring>

#include "figures.h"
#include "options.h"
#include "window_state.h"

namespace host::windowparts {
namespace {

// Lays out the help as a grid of code points and works out where and in which font it is drawn.
// ToggleHelp composes it on opening, and HelpValuesDue composes it again from the pump while it
// stays open. Both go through Compose, which collects the texts and the latest figures row and has
// ComposeHelp write them through a Writer. Composing also sets the rows and columns in use, which
// HelpFont and HelpBox measure, so it comes before them. HelpBox in turn needs the height of the
// font chosen, and DrawHelp needs the box.
constexpr double kValuesEverySeconds = 0.25;  // often enough to follow, slow enough to read
constexpr int kAboutWidth = 64;

// Lines of the help, a blank cell round them all.
class Writer {
 public:
  explicit Writer(HelpScreen& help) : help_(help) {
    // Zero cells are the blanks: a shorter text composed over a longer one would otherwise leave
    // the old tail standing.
    std::memset(help.cells, 0, sizeof help.cells);
    help.rows = help.columns = 0;
  }
  // `text` from column `at`, `more` after it from column `moreAt`.
  void Line(std::string_view text, int at = 0, std::string_view more = {}, int moreAt = 0) {
    // Row 0 stays blank because row_ is raised before writing. The last line accepted goes to row
    // 46 of 48, which makes rows 48 with row 47 blank; lines after that are dropped silently.
    if (row_ + 3 > HelpScreen::kRows) return;  // the line and the blank row under it inside
    ++row_;
    Put(text, 1 + at);
    if (!more.empty()) Put(more, 1 + moreAt);
    help_.rows = row_ + 2;
  }
  // A list of inputs and what they do, the latter in a column of their own.
  void List(std::string_view title, std::span<const HelpLine> lines) {
    // An empty list leaves out its title too, so a program without mouse lines shows no "Mouse"
    // heading.
    if (lines.empty()) return;
    Line(title);
    size_t widest = 0;
    for (const HelpLine& line : lines) widest = std::max(widest, line.input.size());
    // Inputs start at column 2, so 4 + widest leaves two blank cells after the longest. With
    // "Ctrl+F11 / Ctrl+F12" (19 bytes) the descriptions start at column 23.
    for (const HelpLine& line : lines) Line(line.input, 2, line.what, 4 + static_cast<int>(widest));
    Line({});
  }

  // `text` from column `at`, broken at spaces to stay within `width` columns.
  void Wrapped(std::string_view text, int at, int width) {
    while (!text.empty()) {
      size_t cut = text.size();
      // Keeps the last space whose text before it still fits. Width is counted in code points,
      // while `cut` is a byte offset.
      if (Columns(text) > width) {
        cut = 0;
        for (size_t i = 0; i < text.size(); ++i) {
          if (text[i] == ' ' && Columns(text.substr(0, i)) <= width) cut = i;
        }
        // No space early enough: the whole rest goes out as one line and Put clips it at the right
        // edge.
        if (cut == 0) cut = text.size();
      }
      Line(text.substr(0, cut), at);
      // The space at the cut is dropped with the line. The min covers the last line, where nothing
      // follows the cut; each pass removes at least one byte, so the loop ends.
      text.remove_prefix(std::min(text.size(), cut + 1));
    }
  }

 private:
  static int Columns(std::string_view text) {
    int columns = 0;
    for (size_t at = 0; at < text.size(); ++columns) NextCodePoint(text, at);
    return columns;
  }
  void Put(std::string_view text, int column) {
    for (size_t at = 0; at < text.size();) {
      const char32_t c = NextCodePoint(text, at);
      // Stops one cell short of the edge, so column 71 of 72 stays blank; longer text is cut
      // there.
      if (column + 1 >= HelpScreen::kColumns) break;
      help_.cells[row_][column++] = c;
    }
    // `column` now stands just after the last cell written; the extra one counts the blank cell on
    // the right.
    help_.columns = std::max(help_.columns, column + 1);
  }

  HelpScreen& help_;
  int row_ = 0;
};

// The next comma-separated field of `text` from `at`.
std::string_view NextField(std::string_view text, size_t& at) {
  const size_t end = std::min(text.find(',', at), text.size());
  const std::string_view field = text.substr(at, end - at);
  // After the last field `at` becomes size + 1, which is how callers tell the end; at == size
  // still yields one empty field, as after a trailing comma. Calling again beyond that would make
  // substr throw.
  at = end + 1;
  return field;
}

}  // namespace

void ComposeHelp(HelpScreen& help, const ProgramHelp& program, std::string_view header, std::string_view row) {
  Writer out(help);
  out.Line(program.name);
  out.Wrapped(program.about, 2, kAboutWidth);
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
  // The step's column is skipped in both texts, so that names and values stay paired from here on.
  NextField(header, headerAt);
  NextField(row, rowAt);
  char label[HelpScreen::kColumns];
  char value[HelpScreen::kColumns];
  // Ends with the shorter of the two, so a name without a value, or a value without a name, is not
  // listed.
  while (headerAt <= header.size() && rowAt <= row.size()) {
    const std::string_view column = NextField(header, headerAt);
    const std::string_view number = NextField(row, rowAt);
    // "speed [m/s]" has its bracket at 5: the label is the first 5 characters, and the unit starts
    // at 7 with length 11 - 5 - 3 = 3, "m/s". Without a bracket the whole column is the label and
    // the unit is empty.
    const size_t bracket = std::min(column.find(" ["), column.size());
    const std::string_view unit =
        bracket < column.size() ? column.substr(bracket + 2, column.size() - bracket - 3) : std::string_view{};
    const size_t labelLength = std::min(bracket, sizeof label - 1);
    std::copy_n(column.data(), labelLength, label);
    std::replace(label, label + labelLength, '_', ' ');
    size_t valueLength = std::min(number.size(), sizeof value - 1);
    std::copy_n(number.data(), valueLength, value);
    // Plain numbers, indexes and step counts read well without a unit.
    if (!unit.empty() && unit != "1" && unit != "index" && unit != "steps") {
      // A unit that is a legend ("0 = title") in parentheses.
      const bool legend = unit.find('=') != std::string_view::npos;
      for (const std::string_view part : {legend ? std::string_view(" (") : std::string_view(" "), unit,
                                          legend ? std::string_view(")") : std::string_view("")}) {
        // Each part is cut to the room left in `value`. The buffers are passed on with their
        // lengths and hold no terminating zero.
        const size_t partLength = std::min(part.size(), sizeof value - 1 - valueLength);
        std::copy_n(part.data(), partLength, value + valueLength);
        valueLength += partLength;
      }
    }
    out.Line({label, labelLength}, 2, {value, valueLength}, 22);
  }
}

namespace {

void Compose(WindowHost& w, uint64_t now) {
  Help& help = w.help;
  help.rowsShown = figures::internal::RowsBuilt();
  help.writtenAt = now;
  // Before the first row there is nothing to ask for; the empty row makes ComposeHelp say that the
  // values come later.
  const std::string_view row = help.rowsShown > 0 ? figures::internal::LatestRow() : std::string_view{};
  // A copy, since HelpFor returns a reference to the shared table and the name is replaced below.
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
  // Rows are kept only while the help is open; this is switched on before Compose asks for the
  // latest one.
  figures::internal::KeepLatestRow(screen.open);
  if (screen.open) {
    Compose(w, Now());
  } else {
    // Compose raises the version on opening; closing leaves the cells alone, so the change is
    // marked here.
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
  // Too early leaves rowsShown as it was, so the row is not lost: one built 0.1 s after the last
  // writing is picked up by the first pump after 0.25 s.
  if (now < help.writtenAt + w.timing.Ticks(kValuesEverySeconds)) return;
  Compose(w, now);
}

const ConsoleFont* HelpFont(const HelpScreen& help, const Rect& picture) {
  const ConsoleFont* large = TextScreenFont();
  // The large font is taken only if the whole help fits at scale 1, with cells 8 pixels wide.
  // Otherwise the small one serves, or the large one again if there is no small one, and HelpBox
  // shrinks it.
  if (large != nullptr && picture.w >= help.columns * 8 && picture.h >= help.rows * large->Height()) return large;
  const ConsoleFont* small = GraphicsFont();
  return small != nullptr ? small : large;
}

Rect HelpBox(const HelpScreen& help, const Rect& picture, int fontHeight) {
  const int naturalW = help.columns * 8, naturalH = help.rows * fontHeight;
  // Nothing composed yet gives an empty box and keeps the divisions below from dividing by zero.
  if (naturalW <= 0 || naturalH <= 0) return Rect{};
  int w = 0, h = 0;
  // Natural 480x480 in a 1280x960 picture gives min(2, 2) = 2, a box of 960x960 set 160 pixels in
  // from the left.
  const int scale = std::min(picture.w / naturalW, picture.h / naturalH);
  if (scale >= 1) {
    w = naturalW * scale;
    h = naturalH * scale;
  } else {
    // Below scale 1 both sides shrink by the same factor: 480x240 in 240x200 gives 0.5, a box of
    // 240x120. The max keeps a side from becoming 0.
    const double shrink =
        std::min(static_cast<double>(picture.w) / naturalW, static_cast<double>(picture.h) / naturalH);
    w = std::max(1, static_cast<int>(naturalW * shrink));
    h = std::max(1, static_cast<int>(naturalH * shrink));
  }
  return Rect{picture.x + (picture.w - w) / 2, picture.y + (picture.h - h) / 2, w, h};
}

void DrawHelp(const HelpScreen& help, const ConsoleFont& font, uint8_t* base, int pitch, const Rect& box, uint32_t on,
              uint32_t off) {
  // The cells lie kColumns to a row in memory however few are in use, so that width is passed
  // along with the used rows and columns.
  const CellGrid grid{&help.cells[0][0], HelpScreen::kColumns, help.rows, help.columns};
  DrawCellGrid(grid, font, true, base, pitch, box, on, off, nullptr);
}

}  // namespace host::windowparts
