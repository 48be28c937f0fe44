// The F1 help's text: the program's lists and its values now, from a figures row.
#include "help_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::windowparts {
namespace {

// Turns the composed cells back into text, one string for each row in use. A zero cell counts as a
// space, a code point past ASCII becomes '?', and trailing blanks go, so a blank row gives an
// empty string.
std::vector<std::string> Lines(const HelpScreen& help) {
  std::vector<std::string> lines;
  for (int row = 0; row < help.rows; ++row) {
    std::string line;
    for (int column = 0; column < help.columns; ++column) {
      const char32_t c = help.cells[row][column];
      line += c == 0 ? ' ' : c < 128 ? static_cast<char>(c) : '?';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Compares whole lines, so the indent and the gap before a value count too.
bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines) {
    if (line == wanted) return true;
  }
  return false;
}

TEST(HelpOverlay, WaveHelpListsItsKeysAndItsValuesInEnglish) {
  HelpScreen help;
  // Header and row pair up by position. A unit of [index] or [1] is left off the line, other units
  // follow the value, and underscores in names become spaces.
  ComposeHelp(help, HelpFor("wave100"),
              "step [steps],method [index],damping_divisor [1],amplitude [cell value],energy [cell value^2]",
              "42,2,16,127,784065");
  const std::vector<std::string> lines = Lines(help);
  EXPECT_TRUE(Has(lines, "   c       next method"));
  EXPECT_TRUE(Has(lines, "   left held  stamps a disc under the crosshair each step"));
  EXPECT_TRUE(Has(lines, "   Ctrl+F10             release the mouse (a click takes it back)"));
  EXPECT_TRUE(Has(lines, " Now"));
  EXPECT_TRUE(Has(lines, "   method              2"));
  EXPECT_TRUE(Has(lines, "   damping divisor     16"));
  EXPECT_TRUE(Has(lines, "   amplitude           127 cell value"));
  EXPECT_TRUE(Has(lines, "   energy              784065 cell value^2"));
  // 42 is the step's value and occurs in none of the other figures, so finding it means the step
  // column was listed.
  for (const std::string& line : lines) EXPECT_EQ(line.find("42"), std::string::npos) << "the step shown: " << line;
  EXPECT_EQ(help.rows, static_cast<int>(lines.size()));
}

// The longest helps, with every column of their figures: each line inside the cells, a blank
// row under the last.
TEST(HelpOverlay, TheLongestHelpKeepsItsLastValueAndItsBorderInsideTheCells) {
  const std::string waveHeader =
      "step [steps],method [index],damping_divisor [1],amplitude [cell value],kinetic [cell value^2],"
      "potential [cell value^2],energy [cell value^2],pulsation [radians/step],disc_size [cells],"
      "shield [0 = none; 1 = wall; 2 = ring]";
  const std::string waveRow = "1,0,32,127,31382,61012,92394,0.5,10,0";
  for (const char* program : {"wave100", "wave320"}) {
    SCOPED_TRACE(program);
    HelpScreen help;
    ComposeHelp(help, HelpFor(program), waveHeader, waveRow);
    // Fatal, because Lines walks help.rows rows of the cells next.
    ASSERT_LE(help.rows, HelpScreen::kRows);
    const std::vector<std::string> lines = Lines(help);
    // The last column: it is missing if the list is cut short. Its unit explains the codes, so it
    // stands in brackets after the value.
    EXPECT_TRUE(Has(lines, "   shield              0 (0 = none; 1 = wall; 2 = ring)"));
    EXPECT_EQ(lines.back(), "");
  }
}

TEST(HelpOverlay, ValuesWaitForAStepAndAProgramWithoutFiguresHasNone) {
  HelpScreen help;
  ComposeHelp(help, HelpFor("noise3d"), "step [steps],mean [1]", "");
  EXPECT_TRUE(Has(Lines(help), "   (values from the next step on)"));
  ComposeHelp(help, HelpFor("laplace"), "step [steps],run [0 = title]", "7,0");
  EXPECT_TRUE(Has(Lines(help), "   run                 0 (0 = title)"));
  // The same HelpScreen again: the " Now" part composed just before must be gone.
  ComposeHelp(help, HelpFor("laplace"), "", "");
  const std::vector<std::string> lines = Lines(help);
  EXPECT_FALSE(Has(lines, " Now"));
  EXPECT_TRUE(Has(lines, "   Escape   nothing: \"fin\" in the bar ends"));
}

// The box: whole multiples of the font's cells where they fit, centred; shrunk where they do not.
TEST(HelpOverlay, BoxScalesByWholePixelsAndShrinksToFit) {
  HelpScreen help;
  help.columns = 40;
  help.rows = 20;
  // The text is 40 * 8 = 320 wide and 20 * 16 = 320 high. 720 / 320 allows scale 2, so 640 x 640,
  // centred at (160, 40).
  EXPECT_EQ(HelpBox(help, Rect{0, 0, 960, 720}, 16), (Rect{160, 40, 640, 640}));
  EXPECT_EQ(HelpBox(help, Rect{10, 0, 700, 400}, 16), (Rect{200, 40, 320, 320}));
  // With a font 8 high the text is 320 x 160. Only half of that fits 160 across, which leaves 10
  // above and below.
  EXPECT_EQ(HelpBox(help, Rect{0, 0, 160, 100}, 8), (Rect{0, 10, 160, 80}));
}

}  // namespace
}  // namespace host::windowparts
