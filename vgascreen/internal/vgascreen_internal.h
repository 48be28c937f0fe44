// vgascreen_internal.h - the screen library's own state, for the library and its tests only
// (programs do not see this folder).
#pragma once

#include <cstdint>

#include "vgascreen.h"

inline ClipWindow savedClip{};

inline uint8_t crosshairSave[9] = {};
inline uint8_t crosshairArmColour = 0;

inline int16_t frameLeft = 0;
inline int16_t frameTop = 0;
inline int16_t frameRight = 0;
inline int16_t frameBottom = 0;
inline int16_t frameCount = 0;
inline constexpr int kFrameSaveSize = 2040;
inline uint8_t frameSave[kFrameSaveSize] = {};

inline constexpr int kPointerTableSize = 32;
inline CrosshairPointer* pointerTable[kPointerTableSize] = {};
inline int16_t pointerCount = 1;
inline uint16_t currentPointer = 0;

inline int16_t scaledX = 0;
inline int16_t scaledY = 0;
inline int16_t pointerScaleX = 4;
inline int16_t pointerScaleY = 4;
inline int16_t showCount = 0;

inline DriverHookProc savedDriverHook = nullptr;
