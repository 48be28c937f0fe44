// mousepoll.h - MousePoll, the polled mouse unit of diffcomp, diffvar and laplace.
// Checks for the driver (and ends the program without one), hides the driver's cursor, and reads
// position and buttons on demand. Draws nothing. Owns the poll state below; calls the platform.
#pragma once

#include <cstdint>

inline uint16_t pollX = 0;  // driver column, 0..639: two per screen pixel, never halved here
inline uint16_t pollY = 0;
inline bool pollLeft = false;
inline bool pollRight = false;
inline bool pollLeftPressed = false;
inline bool pollRightPressed = false;
inline uint16_t lastX = 0;
inline uint16_t lastY = 0;
inline bool lastLeft = false;
inline bool lastRight = false;

// Without a driver: "souris non installée" on the console, 1500 ms, exit code 0.
void CheckMouse();
void HideMouseCursor();
// True when the position is the same as at the previous read.
bool ReadMouse();

// All state back to zero (module start-up, for tests).
void StartMousePoll();
