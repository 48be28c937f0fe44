// wave320_panel.h - wave320's value panel as a recording shows it: six values of ten characters
// from column 138 on rows 20, 40 .. 120, text 128 (red) on 127 (blue). For the tests that look for the panel
// after each key in a recording (headless and in the window).
#pragma once

#include <cstdint>
#include <vector>

#include "gif_frames.h"

namespace testsupport {

inline constexpr uint8_t kWave320PanelText = 128, kWave320PanelBackground = 127;

// The panel's pixels in `frame`; empty when the frame does not show the panel.
inline std::vector<uint8_t> Wave320PanelIn(const GifFrame& frame) {
  std::vector<uint8_t> panel;
  for (int top = 20; top <= 120; top += 20) {
    bool text = false;
    for (int y = top; y < top + 8; ++y) {
      for (int x = 138; x < 138 + 80; ++x) {
        const uint8_t v = frame.indices[static_cast<size_t>(320 * y + x)];
        if (v != kWave320PanelBackground && v != kWave320PanelText) return {};
        text = text || v == kWave320PanelText;
        panel.push_back(v);
      }
    }
    if (!text) return {};
  }
  return panel;
}

// Each run of frames showing the panel, as the panel's pixels in its first frame.
inline std::vector<std::vector<uint8_t>> Wave320PanelFlashes(const GifMovie& movie) {
  std::vector<std::vector<uint8_t>> flashes;
  bool inFlash = false;
  for (const GifFrame& frame : movie.frames) {
    std::vector<uint8_t> panel = Wave320PanelIn(frame);
    if (!panel.empty() && !inFlash) flashes.push_back(panel);
    inFlash = !panel.empty();
  }
  return flashes;
}

}  // namespace testsupport
