// run_support.h - helpers for the end-to-end runs of the diffusion benches: panel cells read back
// from a dump, HuePalette reference colours, and the file check for dumps that must not exist.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "headless_run.h"
#include "picture_text.h"

namespace difftest {

using testsupport::Picture;

// The pixel of lattice cell (x, y) in a panel with top-left corner (left, top).
inline uint8_t PanelCell(const Picture& picture, int left, int top, int x, int y) {
  return picture.At(left + y, top + x);
}

inline std::string Text(const Picture& picture, int x, int y, int n) {
  return ReadText(picture.pixels.data(), x, y, n);
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Colour registers after start-up: HuePalette with register 0 black.
inline void ExpectHuePalette(const Picture& picture) {
  const struct {
    int index;
    std::array<uint8_t, 3> colour;
  } references[] = {{0, {0, 0, 0}},    {1, {63, 6, 0}},   {21, {0, 63, 0}},   {42, {0, 0, 63}},
                    {63, {63, 0, 0}},  {64, {47, 0, 0}},  {96, {0, 45, 47}},  {160, {0, 30, 32}},
                    {191, {32, 0, 0}}, {192, {32, 3, 0}}, {223, {0, 32, 32}}, {255, {32, 0, 0}}};
  for (const auto& reference : references) {
    EXPECT_EQ(picture.Register(reference.index), reference.colour) << "register " << reference.index;
  }
}

}  // namespace difftest
