// frame.h - the machine's screen at one moment as the window shows it: the picture, the colour
// registers, the mode and the console's lines. The program's thread takes frames at its poll
// points and hands them to the presenter. No SDL.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "help_overlay.h"
#include "pc.h"
#include "window_console.h"

namespace host::windowparts {

struct Frame {
  uint8_t picture[pc::kPictureBytes] = {};
  uint8_t registers[pc::kPaletteBytes] = {};
  bool graphics = false;
  ConsoleScreen console;
  HelpScreen help;  // the window's own, over the picture; not the machine's

  void TakeFrom(const uint8_t* fromPicture, const uint8_t* fromRegisters, bool fromGraphics,
                const ConsoleScreen& fromConsole) {
    graphics = fromGraphics;
    std::memcpy(picture, fromPicture, sizeof picture);
    std::memcpy(registers, fromRegisters, sizeof registers);
    if (console.version != fromConsole.version) console = fromConsole;
  }
  bool SameAsMachine(const ConsoleScreen& machineConsole) const {
    const bool machineGraphics = pc::InGraphicsMode();
    if (machineGraphics != graphics || console.version != machineConsole.version) return false;
    return !graphics || (std::memcmp(registers, pc::ColourRegisters(), sizeof registers) == 0 &&
                         std::memcmp(picture, pc::Picture(), sizeof picture) == 0);
  }
};

// The rows of `picture` that differ from `shown`, as (first, last); none when first > last.
inline std::pair<int, int> ChangedRows(const uint8_t* picture, const uint8_t* shown) {
  const auto rowDiffers = [&](int y) {
    const int at = pc::kScreenWidth * y;
    return std::memcmp(picture + at, shown + at, pc::kScreenWidth) != 0;
  };
  int first = 0;
  while (first < pc::kScreenHeight && !rowDiffers(first)) ++first;
  int last = pc::kScreenHeight - 1;
  while (last > first && !rowDiffers(last)) --last;
  return {first, last};
}

}  // namespace host::windowparts
