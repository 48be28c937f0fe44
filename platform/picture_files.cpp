// Pictures written from the running machine: an indexed PNG through the colour registers, and the
// raw dump (picture bytes, then the 6-bit registers) that tests compare byte for byte.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "host.h"
#include "pc.h"

namespace host {
namespace {

std::string CannotWrite(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

// Closes the file, and reports a failure of the writes or of the close itself.
bool Close(std::FILE* file, const std::string& path, std::string* error) {
  const bool failed = std::ferror(file) != 0;
  const int writeError = errno;
  if (std::fclose(file) != 0 || failed) {
    *error = CannotWrite(path, failed ? writeError : errno);
    return false;
  }
  return true;
}

uint8_t EightBit(uint8_t component) { return static_cast<uint8_t>((component * 255 + 31) / 63); }

void PngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// All libpng work in one frame without objects that need destruction, for its longjmp.
bool WritePng(std::FILE* file, bool squarePixels, std::string* pngError) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, pngError, PngError, PngWarning);
  if (png == nullptr) {
    *pngError = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *pngError = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, pc::kScreenWidth, pc::kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  const uint8_t* registers = pc::ColourRegisters();
  for (int i = 0; i < 256; ++i) {
    palette[i].red = EightBit(registers[3 * i]);
    palette[i].green = EightBit(registers[3 * i + 1]);
    palette[i].blue = EightBit(registers[3 * i + 2]);
  }
  png_set_PLTE(png, info, palette, 256);
  // A pixel is 5 wide to 6 high: 320 x 200 shown 4:3, as on the VGA monitor (or square).
  png_set_pHYs(png, info, squarePixels ? 1 : 6, squarePixels ? 1 : 5, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    png_write_row(png, pc::Picture() + pc::kScreenWidth * y);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePicturePng(const std::string& path, std::string* error, bool squarePixels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = CannotWrite(path, errno);
    return false;
  }
  std::string pngError;
  if (!WritePng(file, squarePixels, &pngError)) {
    std::fclose(file);
    *error = "cannot write " + path + ": " + pngError;
    return false;
  }
  return Close(file, path, error);
}

bool WritePictureDump(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = CannotWrite(path, errno);
    return false;
  }
  std::fwrite(pc::Picture(), 1, pc::kPictureBytes, file);
  std::fwrite(pc::ColourRegisters(), 1, pc::kPaletteBytes, file);
  return Close(file, path, error);
}

}  // namespace host
