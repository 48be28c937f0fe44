// Pictures written from the running machine: an indexed PNG through the colour registers, and the
// raw dump (picture bytes, then the 6-bit registers) that tests compare byte for byte.
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "colour.h"
#include "pc.h"
#include "picture_files.h"
#include "shown_shape.h"

namespace media {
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

// Writes through `write` to a fresh file beside `path`, renamed onto it only once whole, so a
// failed write (a full disk) leaves no truncated picture: the file is whole or is not there. A
// target that exists and is no regular file (a device, a pipe) is written directly.
template <typename Write>
bool WriteWhole(const std::string& path, std::string* error, Write write) {
  struct stat target {};
  const bool special = stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
  std::string temporary = special ? path : path + ".part-XXXXXX";
  std::FILE* file = nullptr;
  bool made = false;  // the temporary file exists
  if (special) {
    file = std::fopen(path.c_str(), "wb");
  } else if (const int fd = mkstemp(temporary.data()); fd >= 0) {
    made = true;
#ifndef __EMSCRIPTEN__
    // mkstemp makes the file private; give it the mode a plain fopen would. (The browser's file
    // system starts with umask 0777, which would leave the page unable to read the file back.)
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
#endif
    file = fdopen(fd, "wb");
    if (file == nullptr) {
      close(fd);
    }
  }
  if (file == nullptr) {
    *error = CannotWrite(path, errno);
    if (made) {
      unlink(temporary.c_str());
    }
    return false;
  }
  std::string writeError;
  bool written = write(file, &writeError);
  if (!written) {
    std::fclose(file);
    *error = "cannot write " + path + ": " + writeError;
  } else {
    written = Close(file, path, error);
  }
  if (!special) {
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
      *error = CannotWrite(path, errno);
      written = false;
    }
    if (!written) {
      unlink(temporary.c_str());
    }
  }
  return written;
}

#ifndef __EMSCRIPTEN__

void PngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// All libpng work in one frame without objects that need destruction, for its longjmp.
// `height`: the shown height, the picture's own at scale 1 (its pixel shape in pHYs), else in
// square pixels (worked out by the caller, out of longjmp's way).
bool WritePng(std::FILE* file, bool squarePixels, int scale, int height, std::string* pngError) {
  const int width = pc::kScreenWidth * scale;
  uint8_t widened[pc::kScreenWidth * kLargestShotScale];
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
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  const uint8_t* registers = pc::ColourRegisters();
  for (int i = 0; i < 256; ++i) {
    palette[i].red = EightBitComponent(registers[3 * i]);
    palette[i].green = EightBitComponent(registers[3 * i + 1]);
    palette[i].blue = EightBitComponent(registers[3 * i + 2]);
  }
  png_set_PLTE(png, info, palette, 256);
  // A pixel is 5 wide to 6 high: 320 x 200 shown 4:3, as on the VGA monitor (or square).
  const bool square = squarePixels || scale > 1;
  png_set_pHYs(png, info, square ? 1 : 6, square ? 1 : 5, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  if (scale == 1) {
    for (int y = 0; y < pc::kScreenHeight; ++y) png_write_row(png, pc::Picture() + pc::kScreenWidth * y);
  } else {
    for (int y = 0; y < height; ++y) {
      // The window's row for row.
      const uint8_t* row = pc::Picture() + pc::kScreenWidth * PictureRowOf(y, height);
      for (int x = 0; x < width; ++x) widened[x] = row[PictureColumnOf(x, width)];
      png_write_row(png, widened);
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The browser build has no PNG library; the page takes its own screenshots.
bool WritePicturePng(const std::string& path, std::string* error, bool /*squarePixels*/, int /*scale*/) {
  *error = "cannot write " + path + ": no PNG pictures in the browser (use dump, or the page's screenshot)";
  return false;
}
#else
bool WritePicturePng(const std::string& path, std::string* error, bool squarePixels, int scale) {
  scale = std::clamp(scale, 1, kLargestShotScale);
  return WriteWhole(path, error, [squarePixels, scale](std::FILE* file, std::string* writeError) {
    std::string pngError;
    const int height = scale == 1 ? pc::kScreenHeight : ShownHeight(scale, squarePixels);
    if (!WritePng(file, squarePixels, scale, height, &pngError)) {
      *writeError = pngError;
      return false;
    }
    return true;
  });
}
#endif

bool WritePictureDump(const std::string& path, std::string* error) {
  return WriteWhole(path, error, [](std::FILE* file, std::string*) {
    std::fwrite(pc::Picture(), 1, pc::kPictureBytes, file);
    std::fwrite(pc::ColourRegisters(), 1, pc::kPaletteBytes, file);
    return true;
  });
}

std::string FreshName(std::string_view program, const char* extension, int* number) {
  // stat rather than std::filesystem: the page's recorder asks too, and the library would be
  // most of what it adds to the page's WebAssembly.
  const auto exists = [](const std::string& path) {
    struct stat found {};
    return stat(path.c_str(), &found) == 0;
  };
  std::string name;
  do {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "-%03d%s", ++*number, extension);
    name = std::string(program) + suffix;
  } while (exists(name) || exists(name + ".part"));
  return name;
}

}  // namespace media
