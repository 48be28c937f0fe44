// laplace's start-up, title, run loop, button bar and shut-down.
#include "loop.h"

#include "drawing.h"
#include "lattice.h"
#include "mousepoll.h"
#include "runtime.h"
#include "tools.h"
#include "vgascreen.h"

namespace laplace {

int HitButton(int16_t x, int16_t y) {
  for (int k = 0; k < kButtonCount; ++k) {
    const Button& b = kButtons[k];
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) {
      return k + 1;
    }
  }
  return kNoButton;
}

bool RunLoopStep() {
  RelaxStep();
  ShowFrame();
  ReadMouse();  // only to refresh pollLeft
  DrawStepLabel(stepCounter);
  stepCounter = static_cast<int16_t>(static_cast<uint16_t>(stepCounter) + 1u);
  // The key test comes first on every step: it is the step's poll point.
  const bool keyWaiting = rt::KeyPressed();
  return keyWaiting || pollLeft;
}

void RunRelaxation() {
  stepCounter = 0;
  while (!RunLoopStep()) {
  }
  do {
    ReadMouse();
  } while (pollLeft);
  if (rt::KeyPressed()) {
    rt::ReadKey();
  }
}

void Title() {
  DrawTextAt(108, 96, kTextColour, 0, "LAPLACIEN");
  frame = kTitleFrame;
  for (int y = 0; y < kLatticeHeight; ++y) {
    for (int x = 0; x < kLatticeWidth; ++x) {
      const int i = CellIndex(x, y);
      next[i] = 0;
      current[i] = ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == kTextColour ? 255 : 0;
    }
  }
  SetClip(frame.left, frame.top, frame.right, frame.bottom);
  RunRelaxation();
  SaveClipFullScreen();
}

void ButtonBar() {
  SetClip(0, 0, 319, kWorkBottom);
  SaveClipFullScreen();
  for (const Button& b : kButtons) {
    DrawTextAt(b.left, b.top, kTextColour, kBarBackground, b.label);
  }
  FillBox(0, 0, 319, kWorkBottom, kWorkAreaColour);

  for (;;) {
    // Saves whatever window is open: the whole screen until the frame tool has narrowed it to
    // the frame, which from then on is put back around every click.
    SaveClipFullScreen();
    FollowPointer(FollowCondition::LeftPressed);
    FollowPointer(FollowCondition::LeftUp);
    HideCrosshair();
    const int k = HitButton(PointerColumn(), PointerRow());
    RestoreClip();
    switch (k) {
      case kFrameButton:
        FrameTool();
        break;
      case kDrawButton:
        DrawTool();
        break;
      case kRunButton:
        RunRelaxation();
        break;
      case kEndButton:
        return;
      default:
        break;
    }
  }
}

void StartLaplace() {
  StartLattice();
  StartTools();
  StartDrawing();
  stepCounter = 0;
}

void LaplaceMain() {
  StartLaplace();
  OpenScreen();
  CheckMouse();
  HideMouseCursor();
  PaletteTable palette;
  HuePalette(palette);  // loads it and sets register 0 black

  current = static_cast<uint8_t*>(rt::GetMem(kLatticeBytes));
  next = static_cast<uint8_t*>(rt::GetMem(kLatticeBytes));

  Title();
  ClearScreen();
  ButtonBar();

  CloseScreen();
  // The two references may have been exchanged; both blocks have the same size.
  rt::FreeMem(next, kLatticeBytes);
  rt::FreeMem(current, kLatticeBytes);
  current = nullptr;
  next = nullptr;
  rt::Halt(0);
}

}  // namespace laplace
