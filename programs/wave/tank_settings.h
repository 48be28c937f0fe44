// tank_settings.h - what makes wave100 and wave320 different. Everything else of the wave tank is
// one design; the build chooses the settings with the compile definition WAVE_TANK_100 or
// WAVE_TANK_320.
//
// A scene position (u, v) is where wave100 has a thing; wave320 has the same thing at (v, u), so
// its scene is wave100's mirrored about the diagonal.
#pragma once

#include <cstdint>

namespace wave {

struct Wave100Settings {
  using Cell = int16_t;
  static constexpr const char* kName = "wave100";
  static constexpr int kWidth = 100;   // x 0..99
  static constexpr int kHeight = 100;  // y 0..99
  // Column-major: the 100 cells of one column lie together, so x is the outer (major) index.
  static constexpr bool kColumnMajor = true;
  static constexpr int kLowClamp = -127;
  static constexpr bool kMirrored = false;
  static constexpr bool kCentreImpulse = true;
  // Stamps add a bump of gain * (d^2 - q); wave320 sets a plateau instead.
  static constexpr bool kBumpStamp = true;
  static constexpr int16_t kStampGain = 2;
  // The picture of a cell: (v + 127) mod 256, so rest is colour 127.
  static constexpr int kColourOffset = 127;
  // BlendRamp arguments (first, last, colour at last, colour at first) of the two halves.
  static constexpr uint8_t kLowRampTo = 15, kLowRampFrom = 1;
  static constexpr uint8_t kHighRampTo = 4, kHighRampFrom = 15;
  // The panel goes after every key in wave100; wave320 shows it only while the right button is down.
  static constexpr bool kPanelNeedsRightButton = false;
  // The value fields: red on blue in this palette.
  static constexpr uint8_t kValueColour = 255, kValueBackground = 1;
  // DrawTank plots every cell through the clip window.
  static constexpr bool kBlockCopyPicture = false;
};

struct Wave320Settings {
  using Cell = int8_t;
  static constexpr const char* kName = "wave320";
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  // Row by row, exactly the display's picture layout: y is the outer (major) index.
  static constexpr bool kColumnMajor = false;
  static constexpr int kLowClamp = -128;
  static constexpr bool kMirrored = true;
  static constexpr bool kCentreImpulse = false;
  static constexpr bool kBumpStamp = false;
  static constexpr int16_t kStampGain = 0;  // the plateau takes no gain
  static constexpr int kColourOffset = 0;
  static constexpr uint8_t kLowRampTo = 1, kLowRampFrom = 15;
  static constexpr uint8_t kHighRampTo = 15, kHighRampFrom = 4;
  static constexpr bool kPanelNeedsRightButton = true;
  // 255 on 1 would be white on white in this palette; 128 on 127 reads red on blue, as wave100's.
  static constexpr uint8_t kValueColour = 128, kValueBackground = 127;
  // DrawTank copies the lattice block over the picture in one move.
  static constexpr bool kBlockCopyPicture = true;
};

#if defined(WAVE_TANK_320) && !defined(WAVE_TANK_100)
using TankSettings = Wave320Settings;
#elif defined(WAVE_TANK_100) && !defined(WAVE_TANK_320)
using TankSettings = Wave100Settings;
#else
#error "build the wave tank with exactly one of WAVE_TANK_100, WAVE_TANK_320"
#endif

}  // namespace wave
