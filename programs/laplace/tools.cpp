// laplace's editing tools: the frame tool, the drawing tool, the colour picker, following the pointer.
#include "tools.h"

#include "drawing.h"
#include "lattice.h"
#include "mousepoll.h"
#include "runtime.h"
#include "vgascreen.h"

namespace laplace {

int16_t PointerColumn() { return static_cast<int16_t>(pollX / 2); }
int16_t PointerRow() { return static_cast<int16_t>(pollY); }

void FollowPointer(FollowCondition condition) {
  for (;;) {
    if (ReadMouse()) {
      DrawCrosshair(PointerColumn(), PointerRow(), kTextColour);
    }
    switch (condition) {
      case FollowCondition::LeftPressed:
        if (pollLeftPressed) return;
        break;
      case FollowCondition::LeftDown:
        if (pollLeft) return;
        break;
      case FollowCondition::LeftUp:
        if (!pollLeft) return;
        break;
    }
  }
}

void FrameTool() {
  ClearLattices();
  SetClip(0, 0, 319, kWorkBottom);
  FillBox(0, 0, 319, kWorkBottom, kWorkAreaColour);

  FollowPointer(FollowCondition::LeftDown);
  frame.left = PointerColumn();
  frame.top = PointerRow();
  HideCrosshair();

  // right and bottom follow the pointer only where it rests at or beyond the anchor; otherwise
  // they keep what they held before, which may leave the frame inverted.
  do {
    if (ReadMouse()) {
      const int16_t column = PointerColumn();
      const int16_t row = PointerRow();
      if (column >= frame.left) frame.right = column;
      if (row >= frame.top) frame.bottom = row;
      DrawFrame(frame.left, frame.top, frame.right, frame.bottom, kTextColour);
    }
  } while (pollLeft);
  HideFrame();

  FillBox(frame.left, frame.top, frame.right, frame.bottom, 0);
  SetClip(frame.left, frame.top, frame.right, frame.bottom);
}

void DrawTool() {
  RestoreClip();
  ShowFrame();
  drawColour = kDefaultColour;
  do {
    if (rt::KeyPressed()) {
      const uint8_t key = rt::ReadKey();
      if (key == 'c' || key == 'C') {
        drawColour = PickColour();
      }
    }
    if (ReadMouse()) {
      const int16_t column = PointerColumn();
      const int16_t row = PointerRow();
      DrawReadout(column, row);
      DrawCrosshair(column, row, kTextColour);
      if (pollLeft) {
        HideCrosshair();
        PlotPixel(column, row, drawColour);
        // Stored whether or not the cell lies in the clip window or the frame.
        current[CellIndex(column, row)] = drawColour;
        while (!ReadMouse()) {
        }
      }
    }
  } while (!pollRight);
  EraseReadout();
}

uint8_t PickColour() {
  SaveClipFullScreen();
  HideCrosshair();
  OffscreenImage saved{};
  saved.pixels = nullptr;
  CaptureImage(0, 0, 319, 199, saved);

  ClearScreen();
  DrawSwatches();
  FollowPointer(FollowCondition::LeftPressed);
  HideCrosshair();
  const uint8_t colour = ReadPixel(PointerColumn(), PointerRow());

  ShowImage(0, 0, saved);
  ReleaseImage(saved);
  RestoreClip();
  return colour;
}

void StartTools() { drawColour = kDefaultColour; }

}  // namespace laplace
