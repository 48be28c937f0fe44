// screen_fixture.h - a fresh headless machine and a freshly started screen library for each test,
// with helpers to fill the picture with a pattern and to see which pixels changed.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "pc.h"
#include "program_testing.h"
#include "vgascreen.h"
#include "vgascreen_internal.h"

using Point = std::pair<int, int>;
using Points = std::set<Point>;
using PictureCopy = std::array<uint8_t, pc::kPictureBytes>;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartProgramForTest(); }

  // A pattern in which no two neighbours share a byte and every byte lies in 100..249, away from
  // the colours the tests draw with, so every restore and every stray write shows.
  static uint8_t PatternAt(int x, int y) { return static_cast<uint8_t>(100 + (x * 7 + y * 13) % 150); }
  static void FillPattern() {
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        pc::pictureMemory[pc::kScreenWidth * y + x] = PatternAt(x, y);
      }
    }
  }

  static PictureCopy Snapshot() {
    PictureCopy copy;
    std::memcpy(copy.data(), pc::pictureMemory, copy.size());
    return copy;
  }
  static uint8_t At(int x, int y) { return pc::pictureMemory[pc::kScreenWidth * y + x]; }

  // The pixels that differ from `before`.
  static Points Changed(const PictureCopy& before) {
    Points changed;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        if (before[static_cast<size_t>(pc::kScreenWidth * y + x)] != At(x, y)) {
          changed.insert({x, y});
        }
      }
    }
    return changed;
  }

  static Points Box(int left, int top, int right, int bottom) {
    Points box;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        box.insert({x, y});
      }
    }
    return box;
  }
};
