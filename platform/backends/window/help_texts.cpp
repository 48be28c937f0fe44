// help_texts.cpp - the programs' keys and mouse, said once for the window's help.
#include "help_texts.h"

namespace host::windowparts {
namespace {

constexpr HelpLine kDiffcompKeys[] = {
    {"Space", "restart the mean"}, {"a", "pause (any key goes on)"}, {"Escape", "end"}};
constexpr HelpLine kDiffcompMouse[] = {{"pointer", "the readout shows the cell under it"}};
constexpr HelpLine kDiffvarKeys[] = {{"Escape", "end"}};
constexpr HelpLine kLaplaceKeys[] = {{"any key", "stops a run (typed at the bar, it waits for the next run)"},
                                     {"c, C", "colour picker (dessine)"},
                                     {"Escape", "nothing: \"fin\" in the bar ends"}};
constexpr HelpLine kLaplaceMouse[] = {{"left at the bar", "chooses cadre, dessine, lance or fin"},
                                      {"left in cadre", "press and drag the new frame"},
                                      {"left in dessine", "paints the cell under the pointer"},
                                      {"right in dessine", "back to the bar"},
                                      {"left in a run", "stops it"}};
constexpr HelpLine kWaveKeys[] = {
    {"a / A", "damping divisor x2 / /2"},
    {"m / M", "amplitude +1 / -1"},
    {"P / p", "pulsation +0.01 / -0.01"},
    {"r / R", "disc size +1 / -1"},
    {"c", "next method"},
    {"b / B", "next / previous shield"},
    {"Space", "step by step"},
    {"Escape", "end"},
};
constexpr HelpLine kWave100Mouse[] = {{"move", "the crosshair follows"},
                                      {"left held", "stamps a disc under the crosshair each step"}};
constexpr HelpLine kWave320Mouse[] = {{"move", "the crosshair follows"},
                                      {"left held", "stamps a disc under the crosshair each step"},
                                      {"right held", "shows the panel"}};
constexpr HelpLine kNoise3dKeys[] = {{"Space", "pause, one step"}, {"Escape", "end"}};

constexpr ProgramHelp kPrograms[] = {
    {"diffcomp", "diffusion on bytes with random rounding beside reals", kDiffcompKeys, kDiffcompMouse, {}},
    {"diffvar", "the same diffusion under four integer rounding rules", kDiffvarKeys, {}, {}},
    {"laplace", "Laplace relaxation: drag a frame, paint held cells, run", kLaplaceKeys, kLaplaceMouse,
     "at the bar the mouse chooses, \"fin\" ends; keys typed there wait for the next run"},
    {"wave100", "wave tank of 100 x 100 16-bit cells", kWaveKeys, kWave100Mouse, {}},
    {"wave320", "the wave tank on 320 x 200 8-bit cells", kWaveKeys, kWave320Mouse, {}},
    {"noise3d", "noise fed into a smoothed lattice, as 3-D columns", kNoise3dKeys, {}, {}},
};
constexpr ProgramHelp kUnlisted{};

constexpr HelpLine kHotkeys[] = {
    {"F1, Escape", "close this help"},
    {"Ctrl+F11 / Ctrl+F12", "slower / faster"},
    {"F11, Alt+Enter", "fullscreen"},
    {"Ctrl+F5", "screenshot"},
    {"Ctrl+F7", "start / stop recording"},
    {"Ctrl+F8", "save the session as a script"},
    {"Ctrl+F10", "release the mouse (a click takes it back)"},
};

}  // namespace

const ProgramHelp& HelpFor(std::string_view program) {
  for (const ProgramHelp& help : kPrograms) {
    if (help.name == program) return help;
  }
  return kUnlisted;
}

std::span<const HelpLine> WindowHotkeys() { return kHotkeys; }

}  // namespace host::windowparts
