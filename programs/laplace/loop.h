// loop.h - the program of laplace: start-up, the title whose letters seed the first picture, the
// run loop with its step counter, the button bar, shut-down.
#pragma once

#include <cstdint>
#include <string_view>

namespace laplace {

struct Button {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  std::string_view label;
};

// Hit boxes in inclusive screen coordinates; each label is drawn at (left, top). The box of "fin"
// stops at x = 168 although its label reaches x = 179.
inline constexpr int kButtonCount = 4;
inline constexpr Button kButtons[kButtonCount] = {
    {5, 190, 45, 199, "cadre"},
    {50, 190, 106, 199, "dessine"},
    {111, 190, 151, 199, "lance"},
    {156, 190, 168, 199, "fin"},
};
enum ButtonNumber { kNoButton = 0, kFrameButton = 1, kDrawButton = 2, kRunButton = 3, kEndButton = 4 };

// 1..4 for the first box of the table holding (x, y), 0 for none.
int HitButton(int16_t x, int16_t y);

// Set to 0 at the start of each run, one more after each step; wraps at 32767.
inline int16_t stepCounter = 0;

// One pass of the run loop: step, show the frame, read the mouse, draw the step label, count the
// step, look at the keyboard. True when the run should stop (a key waiting or the left button).
bool RunLoopStep();
// Steps and shows the frame until a key is waiting or the left button is down, then waits for the
// release and drops the waiting key.
void RunRelaxation();
// "LAPLACIEN" drawn, its letters turned into held cells of value 127, the title frame relaxed.
void Title();
// The bar's loop; returns when "fin" is chosen.
void ButtonBar();

// The program: start-up, title, bar, shut-down; ends with rt::Halt(0).
void LaplaceMain();

// All of the program's module state to its start values (for tests and for LaplaceMain).
void StartLaplace();

}  // namespace laplace
