// The palette and its colour model: hue and blended palettes, colour registers.
#include <vector>

#include "screen_fixture.h"

namespace {

using Rgb = std::array<int, 3>;

using PaletteTest = ScreenTest;

// Checks the palette routines against fixed reference colours and against values worked out here
// in exact integer arithmetic. Colours are compared as red, green and blue levels of 0..63, taken
// either from the colour registers or from a 768-byte table with three bytes an entry. Which of
// the two a routine uses matters: the ramps write into the table, BlendRamp takes its end colours
// from the registers, and HuePalette and BlendPalette are judged mainly by the registers they
// leave. Tests that build on the standard colours enter graphics mode first.
Rgb Register(int index) {
  const uint8_t* r = pc::ColourRegisters();
  return {r[3 * index], r[3 * index + 1], r[3 * index + 2]};
}

Rgb Entry(const PaletteTable& table, int index) {
  return {table[3 * index], table[3 * index + 1], table[3 * index + 2]};
}

// Hue, saturation and value must lie in 0..255, as the casts keep only the low byte: a hue of 256
// would become 0.
Rgb Hsv(int h, int s, int v) {
  uint8_t r = 0, g = 0, b = 0;
  HsvToRgb(static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v), r, g, b);
  return {r, g, b};
}

// round(numerator / denominator) with halves to the even integer, for numerator >= 0.
int RoundHalfEven(long numerator, long denominator) {
  const long q = numerator / denominator;
  // Comparing twice the remainder with the denominator finds the half without fractions: 5/2 is a
  // tie and stays at the even 2, while 7/2 is a tie that goes up from 3 to 4.
  const long twice = 2 * (numerator % denominator);
  if (twice > denominator || (twice == denominator && q % 2 == 1)) {
    return static_cast<int>(q + 1);
  }
  return static_cast<int>(q);
}

struct HsvCase {
  int h, s, v;
  Rgb rgb;
};

TEST(HsvToRgb, ConvertsTheReferenceColours) {
  // With saturation 0 the hue has no effect, and value 128 gives 63 * 128 / 255 = 31.6, so 32. Hue
  // 255 is one step short of a full turn and keeps a trace of blue.
  const std::vector<HsvCase> cases = {
      {0, 0, 255, {63, 63, 63}},   {77, 0, 255, {63, 63, 63}},   {0, 0, 128, {32, 32, 32}},
      {200, 0, 128, {32, 32, 32}}, {0, 0, 0, {0, 0, 0}},         {0, 255, 255, {63, 0, 0}},
      {85, 255, 255, {0, 63, 0}},  {255, 255, 255, {63, 0, 1}},  {171, 255, 255, {0, 0, 63}},
      {43, 255, 255, {63, 63, 0}}, {128, 255, 128, {0, 32, 32}}, {0, 255, 0, {0, 0, 0}},
      {200, 100, 50, {11, 8, 12}},
  };
  for (const HsvCase& c : cases) {
    EXPECT_EQ(Hsv(c.h, c.s, c.v), c.rgb) << "hue " << c.h << " s " << c.s << " v " << c.v;
  }
}

TEST_F(PaletteTest, SetColourRegisterTakesTheIndexLast) {
  pc::EnterGraphicsMode();
  SetColourRegister(10, 20, 30, 7);
  EXPECT_EQ(Register(7), (Rgb{10, 20, 30}));
  // Register 10 must keep its standard colour, at bytes 30..32; it would have changed if the first
  // argument were taken as the index.
  EXPECT_EQ(Register(10), (Rgb{pc::StandardPalette()[30], pc::StandardPalette()[31], pc::StandardPalette()[32]}));
}

TEST_F(PaletteTest, LoadAndReadMoveAllRegistersAtOnce) {
  PaletteTable table;
  for (int i = 0; i < 768; ++i) {
    // The remainder keeps each level within 6 bits, and neighbouring bytes differ, so a shift by
    // one byte or one entry would show.
    table[i] = static_cast<uint8_t>((i * 5) % 64);
  }
  LoadPalette(table);
  PaletteTable back{};
  ReadPalette(back);
  EXPECT_EQ(std::memcmp(back, table, sizeof table), 0);
}

TEST_F(PaletteTest, HueRampWritesOneTurnOrNothing) {
  PaletteTable table;
  // 99 is above the highest level, 63, so an untouched byte cannot pass for a written one.
  std::memset(table, 99, sizeof table);
  // A ramp needs its last entry beyond its first: equal ends and reversed ends both leave the
  // table alone.
  HueRamp(10, 10, 255, 255, table);
  HueRamp(20, 10, 255, 255, table);
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(table[i], 99) << "byte " << i;
  }

  // Both ends of a ramp are red: hue 256 is 0.
  HueRamp(0, 1, 255, 255, table);
  EXPECT_EQ(Entry(table, 0), (Rgb{63, 0, 0}));
  EXPECT_EQ(Entry(table, 1), (Rgb{63, 0, 0}));
  EXPECT_EQ(Entry(table, 2), (Rgb{99, 99, 99}));

  HueRamp(100, 104, 255, 255, table);  // hues 0, 64, 128, 192, 0
  EXPECT_EQ(Entry(table, 99), (Rgb{99, 99, 99}));
  EXPECT_EQ(Entry(table, 100), Hsv(0, 255, 255));
  EXPECT_EQ(Entry(table, 101), Hsv(64, 255, 255));
  EXPECT_EQ(Entry(table, 102), Hsv(128, 255, 255));
  EXPECT_EQ(Entry(table, 103), Hsv(192, 255, 255));
  EXPECT_EQ(Entry(table, 104), Hsv(0, 255, 255));
  EXPECT_EQ(Entry(table, 105), (Rgb{99, 99, 99}));

  // A ramp up to the last entry.
  HueRamp(253, 255, 0, 255, table);
  EXPECT_EQ(Entry(table, 255), (Rgb{63, 63, 63}));
}

TEST_F(PaletteTest, HuePaletteMatchesTheReferenceEntries) {
  PaletteTable table;
  HuePalette(table);
  // Many entries sit at the joins of the ramps: the red level falls from 63 to 47 between 63 and
  // 64, and from 47 to 32 between 127 and 128.
  const std::vector<std::pair<int, Rgb>> reference = {
      {0, {0, 0, 0}},     {1, {63, 6, 0}},   {2, {63, 12, 0}},  {10, {63, 61, 0}},  {11, {60, 63, 0}},
      {21, {0, 63, 0}},   {32, {0, 60, 63}}, {42, {0, 0, 63}},  {53, {63, 0, 61}},  {62, {63, 0, 6}},
      {63, {63, 0, 0}},   {64, {47, 0, 0}},  {96, {0, 45, 47}}, {127, {47, 0, 0}},  {128, {32, 0, 0}},
      {160, {0, 30, 32}}, {191, {32, 0, 0}}, {192, {32, 3, 0}}, {223, {0, 32, 32}}, {255, {32, 0, 0}},
  };
  for (const auto& [index, rgb] : reference) {
    EXPECT_EQ(Register(index), rgb) << "register " << index;
  }
  // Register 0 is black while entry 0 of the table stays red.
  EXPECT_EQ(Entry(table, 0), (Rgb{63, 0, 0}));
}

TEST_F(PaletteTest, HuePaletteFollowsItsFourRampsInEveryEntry) {
  PaletteTable table;
  HuePalette(table);
  // Starts at 1 because register 0 is black and follows no ramp.
  for (int i = 1; i < 256; ++i) {
    // The ramp that wrote entry i last: 191 belongs to the fourth ramp.
    int first = 0, last = 63, value = 255;
    if (i >= 191) {
      first = 191, last = 255, value = 128;
    } else if (i >= 128) {
      first = 128, last = 191, value = 128;
    } else if (i >= 64) {
      first = 64, last = 127, value = 192;
    }
    // A ramp spreads 256 hues over its steps: entry 21 gives 256 * 21 / 63 = 85.3, so hue 85,
    // green. The last entry gives 256, which the remainder turns back into 0, red. The fourth ramp
    // has 64 steps of exactly 4 hues.
    const int hue = RoundHalfEven(256L * (i - first), last - first) % 256;
    EXPECT_EQ(Register(i), Hsv(hue, 255, value)) << "register " << i << " hue " << hue;
  }
}

TEST_F(PaletteTest, BlendPaletteBlendsTheStandardColours) {
  pc::EnterGraphicsMode();
  PaletteTable table;
  BlendPalette(table);
  // Entries 127 and 128 are both white: the first half ends on it and the second begins with it.
  const std::vector<std::pair<int, Rgb>> reference = {
      {0, {0, 0, 42}},     {2, {1, 1, 42}},     {32, {16, 16, 47}},  {64, {32, 32, 53}}, {127, {63, 63, 63}},
      {128, {63, 63, 63}}, {160, {58, 47, 47}}, {192, {52, 31, 31}}, {255, {42, 0, 0}},
  };
  for (const auto& [index, rgb] : reference) {
    EXPECT_EQ(Register(index), rgb) << "register " << index;
  }

  // Every entry on its straight line: blue to white over 0..127, white to red over 128..255.
  const Rgb blue{0, 0, 42}, white{63, 63, 63}, red{42, 0, 0};
  for (int i = 0; i < 256; ++i) {
    const Rgb& from = i < 128 ? blue : white;
    const Rgb& to = i < 128 ? white : red;
    const int k = i < 128 ? i : i - 128;
    Rgb expected;
    for (size_t c = 0; c < 3; ++c) {
      // Multiplying by 127 first keeps the sum whole, and it cannot go negative since k stays
      // within 0..127. Red at entry 160: k = 32, (127 * 63 - 21 * 32) / 127 = 57.7, so 58.
      expected[c] = RoundHalfEven(127L * from[c] + static_cast<long>(to[c] - from[c]) * k, 127);
    }
    EXPECT_EQ(Register(i), expected) << "register " << i;
  }
}

TEST_F(PaletteTest, BlendRampReadsTheRegistersNotTheTable) {
  pc::EnterGraphicsMode();
  pc::WriteColourRegister(1, 0, 0, 0);
  pc::WriteColourRegister(2, 60, 30, 0);
  PaletteTable table;
  std::memset(table, 7, sizeof table);
  // The table's own entries 1 and 2 play no part, and it is the registers that ramp.
  BlendRamp(0, 3, 2, 1, table);
  EXPECT_EQ(Entry(table, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(table, 1), (Rgb{20, 10, 0}));
  EXPECT_EQ(Entry(table, 2), (Rgb{40, 20, 0}));
  EXPECT_EQ(Entry(table, 3), (Rgb{60, 30, 0}));
  EXPECT_EQ(Entry(table, 4), (Rgb{7, 7, 7}));

  // A ramp the other way round, and over a later span.
  BlendRamp(10, 12, 1, 2, table);
  EXPECT_EQ(Entry(table, 10), (Rgb{60, 30, 0}));
  EXPECT_EQ(Entry(table, 11), (Rgb{30, 15, 0}));
  EXPECT_EQ(Entry(table, 12), (Rgb{0, 0, 0}));

  // No register is written by a ramp.
  EXPECT_EQ(Register(1), (Rgb{0, 0, 0}));
  EXPECT_EQ(Register(0), (Rgb{0, 0, 0}));
}

TEST_F(PaletteTest, BlendRampWithOneOrNoEntries) {
  pc::EnterGraphicsMode();
  PaletteTable table;
  std::memset(table, 7, sizeof table);
  // The first entry lies beyond the last, so there is nothing to write.
  BlendRamp(20, 10, 15, 1, table);
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(table[i], 7) << "byte " << i;
  }
  // One entry takes register fromColour's colour.
  BlendRamp(50, 50, 15, 4, table);
  // A single entry leaves no step to blend over, so it takes the start colour, register 4, and
  // register 15 plays no part.
  EXPECT_EQ(Entry(table, 50), (Rgb{42, 0, 0}));
  EXPECT_EQ(Entry(table, 49), (Rgb{7, 7, 7}));
  EXPECT_EQ(Entry(table, 51), (Rgb{7, 7, 7}));
}

}  // namespace
