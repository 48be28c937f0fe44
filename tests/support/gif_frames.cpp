/*
 * Decodes a GIF with giflib, paints its images one over another on a canvas, and compares the
 * result with a picture's pixels and colour registers. ReadGif builds the movie and reports
 * trouble through its error text; At then picks the frame for a moment, and FrameDifference checks
 * that frame. The comparison needs the kept canvases, so the movie must have been read with
 * canvases set.
 */
#include "gif_frames.h"

#include <gif_lib.h>

#include <cstring>

namespace testsupport {
namespace {

// Where pixel (x, y) lies in rows of `width` pixels; a GIF's sides go up to 65535.
size_t Offset(int x, int y, int width) {
  // Widening comes before the multiplication because 65535 * 65535 does not fit a 32-bit int.
  return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

}  // namespace

// A frame holds from its start until just before the next one's: with starts 0, 10 and 25, At(9)
// gives the first and At(10) the second. The last frame holds for all later times. The movie must
// have at least one frame.
const GifFrame& GifMovie::At(int hundredths) const {
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    if (hundredths < frames[i + 1].start) return frames[i];
  }
  return frames.back();
}

std::string FrameDifference(const GifFrame& frame, const uint8_t* pixels, const uint8_t* registers) {
  if (frame.indices.size() != 64000) return "no canvas kept";
  // Scales 0..63 to 0..255; adding 31 rounds to the nearest value, so 32 gives 130 where plain
  // division gives 129.
  auto eightBit = [](uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); };
  std::string said;
  int wrong = 0;
  // Stops after five wrong pixels to keep the message short; an empty result means a match.
  for (size_t i = 0; i < 64000 && wrong < 5; ++i) {
    const uint8_t index = pixels[i];
    const Rgb colour{eightBit(registers[3 * index]), eightBit(registers[3 * index + 1]),
                     eightBit(registers[3 * index + 2])};
    if (frame.indices[i] != index || frame.colours[i] != colour) {
      said += "pixel " + std::to_string(i % 320) + ", " + std::to_string(i / 320) + ": index " +
              std::to_string(frame.indices[i]) + " expected " + std::to_string(index) + "; ";
      ++wrong;
    }
  }
  return said;
}

GifMovie ReadGif(const std::string& path, bool canvases) {
  GifMovie movie;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    movie.error = "cannot open " + path + ": " + GifErrorString(code);
    return movie;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    movie.error = std::string("not a whole GIF: ") + GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return movie;
  }
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  const size_t area = static_cast<size_t>(movie.width) * static_cast<size_t>(movie.height);
  std::vector<uint8_t> indices(area, static_cast<uint8_t>(gif->SBackGroundColor));
  std::vector<Rgb> colours(area, Rgb{0, 0, 0});
  int start = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
        // The loop count sits in the sub-block after the NETSCAPE2.0 name, and a count of 0 means
        // endless.
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        movie.loopsForever = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
      }
    }
    GraphicsControlBlock control{};
    // Set beforehand because an image without a control block leaves it untouched, and the zeroed
    // value would make index 0 transparent.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    GifFrame frame;
    frame.delay = control.DelayTime;
    frame.start = start;
    frame.transparent = control.TransparentColor;
    frame.localTable = d.ColorMap != nullptr;
    frame.wholeFrame = d.Left == 0 && d.Top == 0 && d.Width == movie.width && d.Height == movie.height;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const uint8_t index = image.RasterBits[Offset(x, y, d.Width)];
        const int cx = d.Left + x;
        const int cy = d.Top + y;
        // A skipped pixel keeps what earlier frames painted there.
        if (index == control.TransparentColor || cx >= movie.width || cy >= movie.height) continue;
        const size_t at = Offset(cx, cy, movie.width);
        indices[at] = index;
        const GifColorType c = map != nullptr && index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
        colours[at] = Rgb{c.Red, c.Green, c.Blue};
      }
    }
    if (canvases) {
      frame.indices = indices;
      frame.colours = colours;
    }
    // Delays of 10 and 15 put the next starts at 10 and 25.
    start += frame.delay;
    movie.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &code);
  if (movie.frames.empty()) movie.error = "no frames";
  return movie;
}

}  // namespace testsupport
