// pc.h - the emulated PC: picture memory, colour registers, display status port, mouse driver.
//
// Owns: the 64000-byte picture of the 320 x 200 x 256 mode, the 256 six-bit colour registers, the
// mouse driver's state and its event queue. Calls: the host backend (headless, window or page), through
// the poll points of the runtime (runtime.h). Knows nothing of the screen library or the programs.
//
// Everything here is called on the program's single thread. Mouse events are delivered to the
// installed handler only at poll points (key tests, key reads, mouse reads, delays), one at a time,
// never inside a driver call, so a handler runs to its end like the PC's masked-interrupt callback.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kPictureBytes = kScreenWidth * kScreenHeight;  // 64000
inline constexpr int kPaletteBytes = 768;                           // 256 x (red, green, blue), 6-bit

// ---- Video services -------------------------------------------------------------------------

// Enters the 320 x 200 x 256 mode: the picture is cleared to colour 0 and all 256 registers take
// the standard colours of that mode (register 1 blue 0,0,42; 4 red 42,0,0; 15 white 63,63,63).
void EnterGraphicsMode();
// Back to the 80 x 25 text screen. The picture keeps its bytes; the window shows it no more.
void EnterTextMode();
bool InGraphicsMode();

// The picture memory of the graphics mode (segment A000h): pixel (x, y) is byte 320*y + x. Its
// address is a link-time constant, so drawing code indexes it directly.
alignas(64) inline uint8_t pictureMemory[kPictureBytes] = {};
inline uint8_t* Picture() { return pictureMemory; }

// Components are 6-bit; higher bits are dropped as the hardware does.
void WriteColourRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void SetAllColourRegisters(const uint8_t table[kPaletteBytes]);
void ReadAllColourRegisters(uint8_t table[kPaletteBytes]);
// Read-only view of the registers (for the backends and tests).
const uint8_t* ColourRegisters();

// The standard colours the graphics mode loads, 256 x (r, g, b), 6-bit.
const uint8_t* StandardPalette();

// The screen library calls this first of all whenever it is about to redraw (its pointer-hide
// handler, which programs bracket their drawing with). After a key read, the first call that finds
// the picture or the registers changed since the read keeps the screen as it stands: what the
// key's handling drew, which the monitor shows while the program computes its next picture, even
// when that picture covers it again before any poll point.
void ScreenAboutToBeRedrawn();

// ---- Display status port (3DAh) -------------------------------------------------------------

inline constexpr uint8_t kBlankingBit = 0x01;
// Bit 0 alternates between reads, so both halves of a blanking wait return promptly.
uint8_t ReadDisplayStatus();

// ---- Mouse driver (interrupt 33h) -----------------------------------------------------------

inline constexpr uint16_t kDriverPresent = 0xFFFF;
inline constexpr uint16_t kDriverColumns = 640;  // columns 0..639 in the 320-pixel mode
inline constexpr uint16_t kDriverRows = 200;

// Event bits (AX of the handler call) and button bits (BX).
inline constexpr uint16_t kEventMoved = 1u << 0;
inline constexpr uint16_t kEventLeftPressed = 1u << 1;
inline constexpr uint16_t kEventLeftReleased = 1u << 2;
inline constexpr uint16_t kEventRightPressed = 1u << 3;
inline constexpr uint16_t kEventRightReleased = 1u << 4;
inline constexpr uint16_t kButtonLeft = 1u << 0;
inline constexpr uint16_t kButtonRight = 1u << 1;

struct MouseState {
  uint16_t buttons = 0;
  uint16_t column = 0;
  uint16_t row = 0;
};
struct MouseMotion {
  int16_t horizontal = 0;
  int16_t vertical = 0;
};
using MouseEventHandler = void (*)(uint16_t events, uint16_t buttons, uint16_t column, uint16_t row);

// Function 0: resets the driver (position to the centre, column 320 row 100; counters 0; its
// cursor hidden; no handler) and answers kDriverPresent, or 0 on a machine without a mouse.
uint16_t MouseReset();
void MouseShowCursor();                                // function 1
void MouseHideCursor();                                // function 2
MouseState MouseReadState();                           // function 3 (a poll point)
void MouseSetPosition(uint16_t column, uint16_t row);  // function 4
// Function 9: hot spot and 16 words of screen mask followed by 16 words of cursor mask.
void MouseSetCursorShape(int16_t hotX, int16_t hotY, const uint16_t masks[32]);
MouseMotion MouseReadMotion();  // function 0Bh, mickeys since last read
// Function 0Ch: mask 0 stops the calls.
void MouseSetEventHandler(uint16_t mask, MouseEventHandler handler);

// What the driver keeps of its own cursor (never drawn: no program shows it).
struct DriverCursor {
  int hideLevel = 1;  // shown while 0: reset sets 1, function 2 adds 1, function 1 takes 1 (not below 0)
  int16_t hotX = 0;
  int16_t hotY = 0;
  uint16_t masks[32] = {};
};
const DriverCursor& MouseDriverCursor();
bool MousePresent();
bool MouseHandlerInstalled();

}  // namespace pc
