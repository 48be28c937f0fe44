// palette.cpp - the colour registers, the HSV colour model and the ramps the programs build.
#include "runtime.h"
#include "vgascreen.h"

void SetColourRegister(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) {
  // Wait for the start of a blanking interval: a call that arrives during one waits for the next.
  while ((pc::ReadDisplayStatus() & pc::kBlankingBit) != 0) {
  }
  while ((pc::ReadDisplayStatus() & pc::kBlankingBit) == 0) {
  }
  pc::WriteColourRegister(index, red, green, blue);
}

void LoadPalette(const PaletteTable& table) { pc::SetAllColourRegisters(table); }

void ReadPalette(PaletteTable& table) { pc::ReadAllColourRegisters(table); }

void HsvToRgb(uint8_t hue, uint8_t saturation, uint8_t value, uint8_t& red, uint8_t& green, uint8_t& blue) {
  const double s = saturation / 255.0;
  const double v = value / 255.0;
  double h = hue / 256.0 * 360.0;
  double r = v;
  double g = v;
  double b = v;
  if (s != 0.0) {
    h = h / 60.0;
    const double i = rt::Int(h);
    const double f = h - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    // clang-format off
    switch (static_cast<int>(i)) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
    // clang-format on
  }
  red = static_cast<uint8_t>(rt::Round(r * 63.0));
  green = static_cast<uint8_t>(rt::Round(g * 63.0));
  blue = static_cast<uint8_t>(rt::Round(b * 63.0));
}

// One turn of the hue circle from first to last: both ends come out red (hue 256 is 0).
void HueRamp(uint8_t first, uint8_t last, uint8_t saturation, uint8_t value, PaletteTable& table) {
  if (first >= last) {
    return;
  }
  const double span = last - first;
  for (int i = first; i <= last; ++i) {
    const auto hue = static_cast<uint8_t>(rt::Round((i - first) / span * 256.0) & 0xFF);
    HsvToRgb(hue, saturation, value, table[3 * i], table[3 * i + 1], table[3 * i + 2]);
  }
}

// From register fromColour's colour at first to register toColour's at last. The registers are
// read into a private copy every time, so two ramps on one table both see the registers as they
// were before that table is loaded.
void BlendRamp(uint8_t first, uint8_t last, uint8_t toColour, uint8_t fromColour, PaletteTable& table) {
  PaletteTable registers;
  ReadPalette(registers);
  if (first > last) {
    return;
  }
  if (first == last) {
    for (int c = 0; c < 3; ++c) {
      table[3 * first + c] = registers[3 * fromColour + c];
    }
    return;
  }
  const double span = last - first;
  for (int i = first; i <= last; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int a = registers[3 * fromColour + c];
      const int b = registers[3 * toColour + c];
      table[3 * i + c] = static_cast<uint8_t>(rt::Round(a + (b - a) * (i - first) / span));
    }
  }
}

void HuePalette(PaletteTable& table) {
  HueRamp(0, 63, 255, 255, table);
  HueRamp(64, 127, 255, 192, table);
  HueRamp(128, 191, 255, 128, table);
  HueRamp(191, 255, 255, 128, table);
  LoadPalette(table);
  SetColourRegister(0, 0, 0, 0);
}

void BlendPalette(PaletteTable& table) {
  BlendRamp(0, 127, 15, 1, table);
  BlendRamp(128, 255, 4, 15, table);
  LoadPalette(table);
}
