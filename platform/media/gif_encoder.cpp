// The animated GIF of a recording, through giflib, into memory.
#include "gif_encoder.h"

#include <gif_lib.h>

#include <cstring>

#include "colour.h"

namespace recorder {
namespace {

// Builds an animated GIF in memory: Begin writes the header and colour table, each Add appends one
// image, and End closes the file. Begin must come first, because it opens gif_ and keeps the
// registers that Add compares with. Add finds the rectangle to draw and packs its pixels into
// rows_, from which PutImage writes them. Since the output is a plain byte vector, Add can encode
// a rectangle twice and cut the larger result out again.
constexpr int kColours = 256;
// Below this share of unchanged pixels in a rectangle, marking them transparent cannot pay.
constexpr int kTransparentTrialPercent = 10;

// Each register is three bytes, 0 to 63 a component, so 32 becomes 130 and 63 becomes 255. The
// caller owns the map and frees it with GifFreeMapObject.
ColorMapObject* MapOf(const uint8_t* registers) {
  GifColorType colours[kColours];
  for (int i = 0; i < kColours; ++i) {
    colours[i] = {media::EightBitComponent(registers[3 * i]), media::EightBitComponent(registers[3 * i + 1]),
                  media::EightBitComponent(registers[3 * i + 2])};
  }
  return GifMakeMapObject(kColours, colours);
}

std::string GifError(const char* what, int code) {
  const char* text = GifErrorString(code);
  return std::string(what) + ": " + (text != nullptr ? text : "giflib error " + std::to_string(code));
}

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel that differs; empty when none does.
Rectangle ChangedRectangle(const uint8_t* now, const uint8_t* before) {
  constexpr int kWidth = pc::kScreenWidth;
  int top = 0;
  while (top < pc::kScreenHeight && std::memcmp(now + kWidth * top, before + kWidth * top, kWidth) == 0) ++top;
  if (top == pc::kScreenHeight) return {};
  // Row `top` is known to differ, so the upward search stops there at the latest and needs no
  // bound.
  int bottom = pc::kScreenHeight - 1;
  while (std::memcmp(now + kWidth * bottom, before + kWidth * bottom, kWidth) == 0) --bottom;
  // Each row is searched only outside the columns found so far. If one row differs at columns 10
  // and 20 and the next only at 5, left becomes 5, right stays 20 and the width is 16.
  int left = kWidth;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* a = now + kWidth * y;
    const uint8_t* b = before + kWidth * y;
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = x < left ? x : left;
    int r = kWidth - 1;
    while (r > right && a[r] == b[r]) --r;
    right = r > right ? r : right;
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

// Closing writes the GIF's last byte through Output, so it has to happen here, while bytes_ still
// exists.
GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

// giflib takes a count other than `length` as a failed write.
int GifEncoder::Output(GifFileType* gif, const uint8_t* data, int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

bool GifEncoder::Begin(const Screen& first, std::string* error) {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  int code = 0;
  gif_ = EGifOpen(&bytes_, Output, &code);
  if (gif_ == nullptr) {
    *error = GifError("cannot start the GIF", code);
    return false;
  }
  // Must precede EGifPutScreenDesc, which writes the version; the extensions used here need
  // GIF89a.
  EGifSetGifVersion(gif_, true);
  std::memcpy(globalRegisters_, first.registers, sizeof globalRegisters_);
  ColorMapObject* map = MapOf(first.registers);
  const int put = EGifPutScreenDesc(gif_, pc::kScreenWidth, pc::kScreenHeight, 8, 0, map);
  // giflib keeps its own copy of the map, so this one is freed whether or not the write succeeded.
  GifFreeMapObject(map);
  // Loop forever: the application extension NETSCAPE2.0, sub-block 1 with a count of 0.
  static const GifByteType kLoop[3] = {1, 0, 0};
  if (put == GIF_ERROR || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    *error = GifError("cannot write the GIF header", gif_->Error);
    return false;
  }
  return true;
}

bool GifEncoder::PutImage(const Screen& screen, int left, int top, int width, int height, int transparent, bool local,
                          int delay, std::string* error) {
  GraphicsControlBlock control{};
  // The picture stays on screen, so a later frame can draw just its changed rectangle and let
  // transparent pixels show what is there.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  ColorMapObject* map = local ? MapOf(screen.registers) : nullptr;
  // giflib drops the last frame's local table unfreed when this one has none: free it here.
  if (map == nullptr && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_ERROR &&
            EGifPutImageDesc(gif_, left, top, width, height, false, map) != GIF_ERROR;
  if (map != nullptr) GifFreeMapObject(map);
  // giflib masks each line in place, which leaves 8-bit indices as they are.
  for (int y = 0; ok && y < height; ++y) {
    ok = EGifPutLine(gif_, rows_.data() + static_cast<size_t>(width) * static_cast<size_t>(y), width) != GIF_ERROR;
  }
  if (!ok) *error = GifError("cannot write a GIF frame", gif_->Error);
  return ok;
}

bool GifEncoder::Add(const Screen& screen, const Screen* previous, int delay, std::string* error) {
  const bool local = std::memcmp(screen.registers, globalRegisters_, sizeof globalRegisters_) != 0;
  // A changed register recolours pixels whose index stayed the same, which comparing pixels would
  // miss, so the whole screen is drawn again.
  const bool whole =
      previous == nullptr || std::memcmp(screen.registers, previous->registers, sizeof screen.registers) != 0;
  Rectangle r{0, 0, pc::kScreenWidth, pc::kScreenHeight};
  if (!whole) {
    r = ChangedRectangle(screen.pixels, previous->pixels);
    if (r.width == 0) r = {0, 0, 1, 1};  // nothing changed: one pixel carries the delay
  }
  const size_t area = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
  rows_.resize(area);
  for (int y = 0; y < r.height; ++y) {
    std::memcpy(rows_.data() + static_cast<size_t>(r.width) * static_cast<size_t>(y),
                screen.pixels + pc::kScreenWidth * (r.top + y) + r.left, static_cast<size_t>(r.width));
  }
  const size_t start = bytes_.size();
  if (!PutImage(screen, r.left, r.top, r.width, r.height, NO_TRANSPARENT_COLOR, local, delay, error)) return false;
  if (whole) return true;

  // Unchanged pixels made transparent: longer runs of one code where few pixels change, shorter
  // ones where most do. Tried where enough pixels are unchanged, and the smaller one kept.
  bool used[kColours] = {};
  size_t unchanged = 0;
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* now = screen.pixels + pc::kScreenWidth * (r.top + y) + r.left;
    const uint8_t* before = previous->pixels + pc::kScreenWidth * (r.top + y) + r.left;
    for (int x = 0; x < r.width; ++x) {
      if (now[x] == before[x]) {
        ++unchanged;
      } else {
        // A changed pixel's colour cannot be the transparent index, or the old pixel would show
        // through. Colours found only in unchanged pixels remain free for it.
        used[now[x]] = true;
      }
    }
  }
  // With 20000 pixels in the rectangle, 1999 unchanged end here and 2000 go on to the trial.
  if (unchanged * 100 < area * kTransparentTrialPercent) return true;
  // The lowest free index: with 0, 1 and 3 used it is 2. With all 256 used the opaque image
  // stands.
  int transparent = 0;
  while (transparent < kColours && used[transparent]) ++transparent;
  if (transparent == kColours) return true;
  for (int y = 0; y < r.height; ++y) {
    uint8_t* row = rows_.data() + static_cast<size_t>(r.width) * static_cast<size_t>(y);
    const uint8_t* before = previous->pixels + pc::kScreenWidth * (r.top + y) + r.left;
    for (int x = 0; x < r.width; ++x) {
      if (row[x] == before[x]) row[x] = static_cast<uint8_t>(transparent);
    }
  }
  const size_t opaqueEnd = bytes_.size();
  if (!PutImage(screen, r.left, r.top, r.width, r.height, transparent, local, delay, error)) return false;
  // Both images now lie end to end in bytes_, each complete with its own control block and codes,
  // so either can go. With start 1000, opaqueEnd 5000 and 8000 bytes in all, 4000 stand against
  // 3000: the first is erased and 4000 bytes remain. A tie keeps the opaque one.
  const size_t opaqueSize = opaqueEnd - start;
  const size_t transparentSize = bytes_.size() - opaqueEnd;
  if (transparentSize < opaqueSize) {
    bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(opaqueEnd));
  } else {
    bytes_.resize(opaqueEnd);
  }
  return true;
}

bool GifEncoder::End(std::string* error) {
  if (gif_ == nullptr) return true;
  int code = 0;
  const int closed = EGifCloseFile(gif_, &code);
  // Cleared before the result is checked, so that neither the destructor nor a second End closes
  // the same handle again.
  gif_ = nullptr;
  if (closed == GIF_ERROR) {
    *error = GifError("cannot end the GIF", code);
    return false;
  }
  return true;
}

}  // namespace recorder
