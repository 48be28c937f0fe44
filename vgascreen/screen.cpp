// screen.cpp - the library's start-up and the opening and closing of the graphics screen.
#include <algorithm>
#include <iterator>

#include "vgascreen.h"
#include "vgascreen_internal.h"

namespace {

// The library's own pointer, entry 0 of the pointer table.
CrosshairPointer libraryCrosshair;

}  // namespace

void StartScreenLibrary() {
  clipWindow = ClipWindow{};
  savedClip = ClipWindow{};
  crosshairX = 0;
  crosshairY = 0;
  std::fill(std::begin(crosshairSave), std::end(crosshairSave), uint8_t{0});
  crosshairArmColour = 0;
  frameLeft = frameTop = frameRight = frameBottom = 0;
  std::fill(std::begin(frameSave), std::end(frameSave), uint8_t{0});
  std::fill(std::begin(pointerTable), std::end(pointerTable), nullptr);
  pointerCount = 1;
  currentPointer = 0;
  scaledX = 0;
  scaledY = 0;
  pointerScaleX = 4;
  pointerScaleY = 4;
  pointerMaxX = 319;
  pointerMaxY = 199;
  showCount = 0;
  savedDriverHook = nullptr;

  // The rubber band's rectangle is still (0, 0)-(0, 0): parking it puts back exactly two entries,
  // both inside the buffer. The window is still all zero, so at most pixel (0, 0) is touched.
  frameCount = 1040;
  HideFrame();
  HideCrosshair();
  crosshairArmColour = 255;
  clipWindow = ClipWindow{0, 0, pc::kScreenWidth - 1, pc::kScreenHeight - 1};
  CreateCrosshairPointer(libraryCrosshair, 15);
  pointerTable[0] = &libraryCrosshair;
}

void OpenScreen() {
  pc::EnterGraphicsMode();
  scaledX = static_cast<int16_t>(pointerScaleX * 160);
  scaledY = static_cast<int16_t>(pointerScaleY * 100);
  showCount = 0;
  // Opened twice, the first saved hook is kept: the library never saves its own hand-out as the
  // hook to put back.
  if (DriverHook != HandOutHandlers) {
    savedDriverHook = DriverHook;
  }
  DriverHook = HandOutHandlers;  // one pointer store
}

void CloseScreen() {
  pc::EnterTextMode();
  // Without an OpenScreen before, there is nothing to put back.
  if (savedDriverHook != nullptr) {
    DriverHook = savedDriverHook;  // one pointer store
    savedDriverHook = nullptr;
  }
}
