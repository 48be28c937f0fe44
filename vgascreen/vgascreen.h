// vgascreen.h - VgaScreen, the one screen library of the suite.
//
// What it is for: drawing on the 320 x 200 byte surface through a clip window, the palette and its
// colour model, 8 x 8 text, the library's own pointer (crosshair and rubber band with save-under)
// and its pointer handlers, off-screen images, entering and leaving the graphics mode.
// What it owns: the clip window and its saved slot, the crosshair and frame state, the pointer
// table and motion state, savedDriverHook. It keeps no reference to program data. Here only what
// programs read (the clip window and the surface, for the inline hot path; the crosshair's place
// and the pointer's range); the rest is in internal/vgascreen_internal.h, for the library and its
// tests.
// What it may call: the platform (pc.h, runtime.h) and MouseHooks. Never a program, never the
// mouse units.
#pragma once

#include <cstdint>
#include <string_view>

#include "mousehooks.h"
#include "pc.h"

// ---- Drawing surface --------------------------------------------------------------------------

struct ClipWindow {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

// The surface every operation reads and writes: the graphics mode's picture memory. A constant
// address, so that the compiler sees every store through it land there and nowhere else (not in
// the clip window, which it may then keep in registers).
inline constexpr uint8_t* drawTarget = pc::pictureMemory;
inline ClipWindow clipWindow{};

// The hot path: one four-way bounds test and one store.
inline void PlotPixel(int16_t x, int16_t y, uint8_t colour) {
  if (x >= clipWindow.left && x <= clipWindow.right && y >= clipWindow.top && y <= clipWindow.bottom) {
    drawTarget[pc::kScreenWidth * y + x] = colour;
  }
}

// `count` colours from (x, y) rightwards, each as PlotPixel would plot it, the clip test made once
// for the run.
void PlotRow(int16_t x, int16_t y, const uint8_t* colours, int count);

// The byte of (x, y) whatever the clip window; 0 off the screen.
inline uint8_t ReadPixel(int16_t x, int16_t y) {
  if (x >= 0 && x < pc::kScreenWidth && y >= 0 && y < pc::kScreenHeight) {
    return drawTarget[pc::kScreenWidth * y + x];
  }
  return 0;
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void ClearScreen();
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void SetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GetClip(int16_t& left, int16_t& top, int16_t& right, int16_t& bottom);
void SaveClipFullScreen();
void RestoreClip();

// ---- Palette and colour model -----------------------------------------------------------------

using PaletteTable = uint8_t[768];

void SetColourRegister(uint8_t red, uint8_t green, uint8_t blue, uint8_t index);
void LoadPalette(const PaletteTable& table);
void ReadPalette(PaletteTable& table);
void HsvToRgb(uint8_t hue, uint8_t saturation, uint8_t value, uint8_t& red, uint8_t& green, uint8_t& blue);
void HueRamp(uint8_t first, uint8_t last, uint8_t saturation, uint8_t value, PaletteTable& table);
void BlendRamp(uint8_t first, uint8_t last, uint8_t toColour, uint8_t fromColour, PaletteTable& table);

// The two palettes the programs load: build into `table`, load it (HuePalette then sets register
// 0 black).
void HuePalette(PaletteTable& table);
void BlendPalette(PaletteTable& table);

// ---- Text ---------------------------------------------------------------------------------------

extern const uint8_t Font8x8[1024];
void DrawGlyph(int16_t x, int16_t y, uint8_t foreground, uint8_t background, uint8_t code);
void DrawTextAt(int16_t x, int16_t y, uint8_t foreground, uint8_t background, std::string_view text);

// ---- Pointer shapes and pointer handlers --------------------------------------------------------

// Where the crosshair was last drawn, and the pointer's range in screen pixels.
inline int16_t crosshairX = 0;
inline int16_t crosshairY = 0;
inline int16_t pointerMaxX = 319;
inline int16_t pointerMaxY = 199;

void DrawCrosshair(int16_t x, int16_t y, uint8_t colour);
void HideCrosshair();
// A rectangle whose border needs more than the 2039 entries of frameSave is refused: nothing is
// drawn and the frame now on screen stays as it is.
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void HideFrame();

// The one kind of pointer object, with its table of operations (slot 0 Draw, slot 1 destructor).
struct CrosshairPointer;
struct PointerOperations {
  void (*Draw)(CrosshairPointer& self, int16_t x, int16_t y);
  void (*Destroy)(CrosshairPointer& self);
};
struct CrosshairPointer {
  const PointerOperations* operations = nullptr;
  uint8_t colour = 0;
};
void CreateCrosshairPointer(CrosshairPointer& pointer, uint8_t colour);

void PointerMotion(int16_t dx, int16_t dy, int16_t& x, int16_t& y);
void SelectPointer(uint16_t n);
void HidePointer();
void ShowPointer();
void HandOutHandlers(MotionHandler& motion, SelectHandler& select, HideHandler& hide, ShowHandler& show);

// ---- Off-screen images ----------------------------------------------------------------------------

struct OffscreenImage {
  int16_t left;
  int16_t top;
  uint16_t width;
  uint16_t height;
  uint8_t* pixels;  // none (nullptr) when empty; the program sets it before the first capture
};

// A rectangle wholly outside the clip window gives any held block back and leaves the image empty.
void CaptureImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, OffscreenImage& image);
void ShowImage(int16_t x, int16_t y, const OffscreenImage& image);
void ReleaseImage(OffscreenImage& image);

// ---- Library start and stop -------------------------------------------------------------------

// Once during program start-up: all library state to its initial values, both shapes parked.
void StartScreenLibrary();
// Opening twice keeps the hook saved by the first open; closing without an open leaves DriverHook
// as it is.
void OpenScreen();
void CloseScreen();
