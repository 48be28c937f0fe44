// gif_frames.h - an animated GIF read back through giflib and played onto a canvas, frame by
// frame, as a viewer shows it: for tests of recordings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Rgb = std::array<uint8_t, 3>;

struct GifFrame {
  std::vector<uint8_t> indices;  // the canvas after this frame, 320 x 200 colour indices
  std::vector<Rgb> colours;      // the canvas after this frame, as shown
  int delay = 0;                 // hundredths of a second
  int start = 0;                 // hundredths from the first frame's start
  bool wholeFrame = false;       // covers the whole canvas
  bool localTable = false;
  int transparent = -1;
};

struct GifMovie {
  std::string error;  // empty when the file read whole
  int width = 0, height = 0;
  bool loopsForever = false;  // the application extension with a count of 0
  std::vector<GifFrame> frames;
  int TotalDelay() const { return frames.empty() ? 0 : frames.back().start + frames.back().delay; }
  // The frame shown `hundredths` after the start (the last one past the end).
  const GifFrame& At(int hundredths) const;
};

// Without `canvases` the frames keep only their timing and kind (long recordings).
GifMovie ReadGif(const std::string& path, bool canvases = true);

// How the frame differs from the screen of 64000 `pixels` through 768 6-bit `registers` (the
// indices, and the colours as the window shows them): the first few pixels; empty when equal.
std::string FrameDifference(const GifFrame& frame, const uint8_t* pixels, const uint8_t* registers);

}  // namespace testsupport
