// gif_encoder.h - one screen after another into an animated GIF, through giflib, in memory: the
// recorder writes what it takes out to its file; benchmarks and tests use it on its own.
//
// The registers become the colour tables (6-bit to 8-bit as the window shows them): the first
// frame's are the global table, a frame whose registers differ from it carries a local table. A
// frame whose registers differ from the previous frame's is written whole, otherwise only the
// rectangle that changed, unchanged pixels inside it made transparent where that is smaller.
// Every frame stays on the canvas (no disposal); the animation loops forever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frames.h"
#include "pc.h"

struct GifFileType;

namespace recorder {

class GifEncoder {
 public:
  GifEncoder() = default;
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;
  ~GifEncoder();

  // The header, the global table from `first`'s registers and the loop extension.
  bool Begin(const Screen& first, std::string* error);
  // `screen` shown for `delay` hundredths, drawn over `previous` (nullptr for the first frame).
  bool Add(const Screen& screen, const Screen* previous, int delay, std::string* error);
  // The trailer; the encoder can Begin again afterwards.
  bool End(std::string* error);

  // The bytes made since the last TakeBytes.
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  static int Output(GifFileType* gif, const uint8_t* data, int length);
  bool PutImage(const Screen& screen, int left, int top, int width, int height, int transparent, bool local, int delay,
                std::string* error);

  GifFileType* gif_ = nullptr;
  uint8_t globalRegisters_[pc::kPaletteBytes] = {};
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> rows_;  // the rectangle's pixels, row after row
};

}  // namespace recorder
