// tools.h - the editing tools behind the first two buttons (the frame tool and the drawing tool
// with its colour picker) and the pointer-following wait they share with the button bar.
#pragma once

#include <cstdint>

namespace laplace {

// The drawing tool's colour: 128..255 paint held cells of value colour - 128, 0..127 free cells
// with that starting value. 255 on every entry into the tool.
inline constexpr uint8_t kDefaultColour = 255;
inline uint8_t drawColour = kDefaultColour;

// The pointer in screen pixels: the driver's column is doubled in this mode.
int16_t PointerColumn();
int16_t PointerRow();

enum class FollowCondition { LeftPressed, LeftDown, LeftUp };
// Reads the mouse until the condition holds on a read, moving the crosshair to the pointer on
// every read that finds it at rest.
void FollowPointer(FollowCondition condition);

// Empties both lattices, lets the user drag the new frame with the rubber band, blacks it out and
// narrows the clip window to it.
void FrameTool();
// Shows the frame and paints one cell per read with the pointer at rest and the left button down,
// until the right button is down; c or C opens the colour picker.
void DrawTool();
// Covers the screen with the swatches and returns the colour under the next left press (0 off
// the swatches); the screen comes back exactly.
uint8_t PickColour();

void StartTools();

}  // namespace laplace
