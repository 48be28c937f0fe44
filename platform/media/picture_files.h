// picture_files.h - the machine's screen written to files: an indexed PNG through the colour
// registers (screenshots, the script's `shot`), the raw dump tests compare byte for byte, and the
// fresh names the hotkeys write under.
#pragma once

#include <string>
#include <string_view>

namespace media {

inline constexpr int kLargestShotScale = 16;  // a screenshot's scale, as the window's

// The picture and the 256 registers as an indexed PNG, pixel aspect 5:6 (320 x 200 shown 4:3), or
// 1:1 with `squarePixels`. With a `scale` of 2 or more, the picture at that many times its shown
// size with square pixels, as the window shows it: 320N x 240N (each picture row repeated as the
// window repeats it), or 320N x 200N with `squarePixels`. Returns false with `error` set on
// failure.
bool WritePicturePng(const std::string& path, std::string* error, bool squarePixels = false, int scale = 1);
// 64000 picture bytes row by row, then the 768 register bytes (6-bit).
bool WritePictureDump(const std::string& path, std::string* error);
// PROGRAM-001.EXT and on in the current folder: the first after `*number` that names no file
// (nor a file being written, NAME.part); `*number` is advanced to it.
std::string FreshName(std::string_view program, const char* extension, int* number);

}  // namespace media
