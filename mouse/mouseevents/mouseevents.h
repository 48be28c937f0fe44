// mouseevents.h - MouseEvents, the event-driven mouse unit of wave100 and wave320.
// The driver calls MouseEventHandler on every mouse event; it keeps the pointer position and the
// buttons in the variables below and moves the pointer through the four handler variables, which
// the screen library fills through DriverHook. Owns the variables below; calls the platform's
// mouse driver and MouseHooks. Never the screen library directly.
#pragma once

#include <cstdint>

#include "mousehooks.h"

struct CursorShape {
  const char* name;  // at most 8 characters; used by no operation
  int16_t hotX;
  int16_t hotY;
  uint16_t screenMask[16];
  uint16_t cursorMask[16];
};

void NoMotion(int16_t dx, int16_t dy, int16_t& x, int16_t& y);
void SetCursorShape(uint16_t n);
void HideDriverCursor();
void ShowDriverCursor();

inline MotionHandler motionHandler = NoMotion;
inline SelectHandler selectHandler = SetCursorShape;
inline HideHandler hideHandler = HideDriverCursor;
inline ShowHandler showHandler = ShowDriverCursor;

inline int16_t pointerX = 0;
inline int16_t pointerY = 0;
inline bool leftButton = false;
inline bool rightButton = false;
inline int16_t mouseError = 0;  // 0 success, -1 no driver at OpenMouse, -2 shape number too large

inline constexpr int kCursorShapeSlots = 33;
inline const CursorShape* cursorShapes[kCursorShapeSlots] = {};
inline uint8_t lastShape = 0;

extern const CursorShape arrowShape;  // "fleche"
extern const CursorShape handShape;   // "main"

// Unit start-up: all variables to their initial values, the two shapes registered.
void StartMouseEvents();
void OpenMouse();
void CloseMouse();
void MouseEventHandler(uint16_t events, uint16_t buttons, uint16_t column, uint16_t row);
