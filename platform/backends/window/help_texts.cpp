// help_texts.cpp - the programs' help: the table's rows, and what only the window says (the
// mouse, keys the table leaves out).
#include "help_texts.h"

#include <array>

#include "programs_table.h"

namespace host::windowparts {
namespace {

// What the table does not say, by program.
struct Extra {
  // Compared whole with the program's name, so wave100 and wave320 each need a row of their own.
  std::string_view name;
  std::span<const HelpLine> keys;   // after the table's
  std::span<const HelpLine> mouse;  // before the table's buttons
  std::string_view escapeNote;
};

constexpr HelpLine kDiffcompMouse[] = {{"pointer", "the readout shows the cell under it"}};
constexpr HelpLine kLaplaceKeys[] = {{"any key", "stops a run; typed at the bar, it waits for the next run"},
                                     {"Escape", "nothing: \"fin\" in the bar ends"}};
constexpr HelpLine kLaplaceMouse[] = {{"left in cadre", "press and drag the new frame"},
                                      {"left in dessine", "paints the cell under the pointer"},
                                      {"left in a run", "stops it"}};
constexpr HelpLine kWaveMouse[] = {{"move", "the crosshair follows"},
                                   {"left held", "stamps a disc under the crosshair each step"}};
constexpr Extra kExtras[] = {
    {"diffcomp", {}, kDiffcompMouse, {}},
    {"laplace", kLaplaceKeys, kLaplaceMouse,
     "at the bar the mouse chooses, \"fin\" ends; keys typed there wait for the next run"},
    {"wave100", {}, kWaveMouse, {}},
    {"wave320", {}, kWaveMouse, {}},
};

constexpr HelpLine kHotkeys[] = {
    {"F1, Escape", "close this help"},
    {"Ctrl+F11 / Ctrl+F12", "slower / faster"},
    {"F11, Alt+Enter", "fullscreen"},
    {"Ctrl+F5", "screenshot"},
    {"Ctrl+F7", "start / stop recording"},
    {"Ctrl+F8", "save the session as a script"},
    {"Ctrl+F10", "release the mouse (a click takes it back)"},
};

// A row's fields, apart by tabs.
struct Fields {
  // The longest kind, a "program" row, uses all five; anything after a fifth field is dropped.
  static constexpr int kMost = 5;
  std::array<std::string_view, kMost> field{};
  int count = 0;
};
Fields Split(std::string_view row) {
  Fields fields;
  while (fields.count < Fields::kMost) {
    // Without a further tab, substr takes the whole rest as the last field. Even an empty row
    // counts as one field, an empty one.
    const size_t tab = row.find('\t');
    fields.field[static_cast<size_t>(fields.count++)] = row.substr(0, tab);
    if (tab == std::string_view::npos) break;
    row.remove_prefix(tab + 1);
  }
  return fields;
}

// Whether `name` is among the space-separated `names`.
bool Among(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    const size_t space = names.find(' ');
    // Whole names are compared: "wave" is not found in "wave100 wave320".
    if (names.substr(0, space) == name) return true;
    if (space == std::string_view::npos) break;
    names.remove_prefix(space + 1);
  }
  return false;
}

// One program's help, its lines held here.
struct Entry {
  // Lines beyond this are dropped without notice, for keys and mouse separately.
  static constexpr int kMostLines = 24;
  ProgramHelp help;
  std::array<HelpLine, kMostLines> keys{};
  std::array<HelpLine, kMostLines> mouse{};
  int keyCount = 0;
  int mouseCount = 0;
  // Owns the composed texts. HelpLine holds only views, so the mouse lines point into these arrays
  // and the entry must stay where it was filled.
  std::array<char, 32> barInputs[kMostLines / 2] = {};  // "left, LABEL at the bar"
  int barCount = 0;

  void Key(HelpLine line) {
    if (keyCount < kMostLines) keys[static_cast<size_t>(keyCount++)] = line;
  }
  void Mouse(HelpLine line) {
    if (mouseCount < kMostLines) mouse[static_cast<size_t>(mouseCount++)] = line;
  }
  void BarButton(std::string_view label, std::string_view meaning) {
    // Half of the mouse lines at most, 12 buttons; further ones are left out.
    if (barCount >= kMostLines / 2) return;
    std::array<char, 32>& text = barInputs[barCount++];
    constexpr std::string_view kLeft = "left on ";
    size_t length = 0;
    for (const std::string_view part : {kLeft, label}) {
      for (const char c : part) {
        // Keeps at most 31 bytes: after the 8 of "left on " a label has room for 23, and the rest
        // is cut.
        if (length + 1 < text.size()) text[length++] = c;
      }
    }
    Mouse({std::string_view(text.data(), length), meaning});
  }
};

struct Table {
  static constexpr int kMostPrograms = 12;
  std::array<Entry, kMostPrograms> entries{};
  int count = 0;
};

// Goes over the rows twice: first to make an entry for each program, then to hand out the key, bar
// and right-button rows. So such a row may stand before its program's row, and one row can serve
// several programs.
void Fill(Table& t) {
  for (const std::string_view row : kProgramsTable) {
    const Fields f = Split(row);
    if (f.field[0] == "program" && f.count == 5 && t.count < Table::kMostPrograms) {
      Entry& e = t.entries[static_cast<size_t>(t.count++)];
      e.help.name = f.field[1];
      e.help.about = f.field[4];
    }
  }
  for (int i = 0; i < t.count; ++i) {
    Entry& e = t.entries[static_cast<size_t>(i)];
    const std::string_view name = e.help.name;
    const Extra* extra = nullptr;
    for (const Extra& x : kExtras) {
      if (x.name == name) extra = &x;
    }
    if (extra != nullptr) {
      // The window's own mouse lines go in before the table's and its extra keys after them; the
      // help shows them in this order.
      for (const HelpLine& line : extra->mouse) e.Mouse(line);
    }
    for (const std::string_view row : kProgramsTable) {
      const Fields f = Split(row);
      // Field 1 lists the programs a row is for. Two fields or fewer carry no text to show, and
      // "program" rows that pass match none of the kinds below.
      if (f.count < 3 || !Among(f.field[1], name)) continue;
      if (f.field[0] == "key" && f.count >= 4) e.Key({f.field[2], f.field[3]});
      if (f.field[0] == "bar" && f.count >= 4) e.BarButton(f.field[2], f.field[3]);
      if (f.field[0] == "right") e.Mouse({"right button", f.field[2]});
    }
    if (extra != nullptr) {
      for (const HelpLine& line : extra->keys) e.Key(line);
      e.help.escapeNote = extra->escapeNote;
    }
    // The spans are made last, when the counts are final. They point into this entry's own arrays,
    // so a copied or moved entry would still refer to the old place.
    e.help.keys = std::span<const HelpLine>(e.keys.data(), static_cast<size_t>(e.keyCount));
    e.help.mouse = std::span<const HelpLine>(e.mouse.data(), static_cast<size_t>(e.mouseCount));
  }
}

// Filled in place: its lines point into it.
const Table& TheTable() {
  static Table table;
  // The initialiser of a local static runs once, at the first call, so the table is filled on
  // first use; the comma expression only gives it a value to store.
  static const bool filled = (Fill(table), true);
  (void)filled;
  return table;
}

// HelpFor returns a reference, so the empty answer needs storage that outlasts the call.
constexpr ProgramHelp kUnlisted{};

}  // namespace

const ProgramHelp& HelpFor(std::string_view program) {
  const Table& table = TheTable();
  for (int i = 0; i < table.count; ++i) {
    // The entries live in a static table, so the reference and the views in it stay valid for the
    // rest of the run.
    if (table.entries[static_cast<size_t>(i)].help.name == program) return table.entries[static_cast<size_t>(i)].help;
  }
  return kUnlisted;
}

std::span<const HelpLine> WindowHotkeys() { return kHotkeys; }

}  // namespace host::windowparts
