// mousehooks.h - MouseHooks: the two procedure variables through which the screen library and the
// event mouse unit meet without depending on each other, and the handler signatures they pass.
// Owns: DriverHook and EventHook with their do-nothing defaults. Calls: nothing.
//
// Mouse events reach the programs only at poll points of the platform, never in the middle of a
// store, so each assignment of a hook or handler variable (one pointer store) is indivisible.
#pragma once

#include <cstdint>

using MotionHandler = void (*)(int16_t dx, int16_t dy, int16_t& x, int16_t& y);
using SelectHandler = void (*)(uint16_t n);
using HideHandler = void (*)();
using ShowHandler = void (*)();

using DriverHookProc = void (*)(MotionHandler& motion, SelectHandler& select, HideHandler& hide, ShowHandler& show);
using EventHookProc = void (*)(uint16_t x, uint16_t y, uint16_t buttons, uint16_t events);

// Writes nothing: the four arguments keep their values.
void NoHandOut(MotionHandler& motion, SelectHandler& select, HideHandler& hide, ShowHandler& show);
// Does nothing.
void NoEvent(uint16_t x, uint16_t y, uint16_t buttons, uint16_t events);

inline DriverHookProc DriverHook = NoHandOut;
inline EventHookProc EventHook = NoEvent;

// Both hooks back to their defaults (module start-up, for tests).
void StartMouseHooks();
