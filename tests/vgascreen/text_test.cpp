// Text: the 8 x 8 font and drawing it through the clip window.
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

using TextTest = ScreenTest;

using Glyph = std::array<uint8_t, 8>;

// The font holds eight bytes a character, one for each row from the top, so code 0x41 starts at
// byte 8 * 65 = 520. The copy into an array lets a whole glyph be compared at once.
Glyph GlyphOf(int code) {
  Glyph g;
  std::memcpy(g.data(), Font8x8 + 8 * code, 8);
  return g;
}

TEST(Font8x8, HoldsTheGlyphsInStorageOrder) {
  const std::vector<std::pair<int, Glyph>> glyphs = {
      {0x00, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x01, {0x7e, 0x81, 0xa5, 0x81, 0xbd, 0x99, 0x81, 0x7e}},
      {0x0f, {0x99, 0x5a, 0x3c, 0xe7, 0xe7, 0x3c, 0x5a, 0x99}},
      {0x20, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x30, {0x3e, 0x63, 0x63, 0x63, 0x63, 0x63, 0x3e, 0x00}},
      {0x41, {0x1c, 0x36, 0x63, 0x63, 0x7f, 0x63, 0x63, 0x00}},
      {0x45, {0x7f, 0x03, 0x03, 0x3f, 0x03, 0x03, 0x7f, 0x00}},
      {0x51, {0x3e, 0x63, 0x63, 0x63, 0x63, 0x63, 0x3e, 0x60}},
      {0x5c, {0x03, 0x06, 0x0c, 0x18, 0x30, 0x60, 0xc0, 0x00}},
      {0x5f, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff}},
      {0x67, {0x00, 0x00, 0x7e, 0x63, 0x73, 0x6e, 0x60, 0x3e}},
      {0x6a, {0x18, 0x00, 0x1c, 0x18, 0x18, 0x18, 0x18, 0x0f}},
      {0x7a, {0x00, 0x00, 0x3f, 0x18, 0x0c, 0x06, 0x3f, 0x00}},
      {0x7f, {0x00, 0x08, 0x1c, 0x36, 0x63, 0x63, 0x7f, 0x00}},
  };
  for (const auto& [code, glyph] : glyphs) {
    EXPECT_EQ(GlyphOf(code), glyph) << "code " << std::hex << code;
  }
}

TEST_F(TextTest, GlyphBitZeroIsTheLeftColumn) {
  FillPattern();
  const PictureCopy before = Snapshot();
  // Background 0 leaves the unset pixels alone, so the changed pixels are exactly the set bits of
  // the glyph.
  DrawGlyph(100, 50, 10, 0, 'A');
  // Top row 1c: columns 2, 3 and 4; row 4 is 7f: columns 0 to 6.
  Points expected = {{102, 50}, {103, 50}, {104, 50}};
  for (int j = 0; j < 7; ++j) {
    expected.insert({100 + j, 54});
  }
  Points top;
  Points row4;
  // Two rows are enough to fix the bit order and the row order; the pixels of the other rows are
  // checked for their colour alone.
  for (const Point& p : Changed(before)) {
    if (p.second == 50) top.insert(p);
    if (p.second == 54) row4.insert(p);
    EXPECT_EQ(At(p.first, p.second), 10);
  }
  top.merge(row4);
  EXPECT_EQ(top, expected);
}

TEST_F(TextTest, AnOpaqueTextFillsItsCells) {
  FillPattern();
  const PictureCopy before = Snapshot();
  const std::string text = "Entier";
  // Background 1 is not zero, so the unset pixels are painted too. Six characters of 8 pixels
  // cover columns 0 to 47.
  DrawTextAt(0, 0, 10, 1, text);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 48; ++x) {
      // The column picks the character by x / 8 and the bit by x % 8: x = 13 is bit 5 of the
      // second character. The cast to uint8_t keeps a code above 127 from becoming a negative
      // index where char is signed.
      const bool set = (Font8x8[8 * static_cast<uint8_t>(text[static_cast<size_t>(x / 8)]) + y] >> (x % 8)) & 1;
      ASSERT_EQ(At(x, y), set ? 10 : 1) << x << "," << y;
    }
  }
  for (const Point& p : Changed(before)) {
    EXPECT_TRUE(p.first < 48 && p.second < 8) << p.first << "," << p.second;
  }
}

TEST_F(TextTest, BackgroundZeroIsTransparentAndForegroundZeroIsDrawn) {
  FillPattern();
  const PictureCopy before = Snapshot();
  // Both colours are 0 but are treated differently: the foreground is written as colour 0, while
  // the background is left out. The pattern has no zero, so each written pixel shows as a change.
  DrawTextAt(0, 0, 0, 0, "Entier");
  const Points changed = Changed(before);
  Points glyphPixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 48; ++x) {
      if ((Font8x8[8 * static_cast<uint8_t>("Entier"[x / 8]) + y] >> (x % 8)) & 1) {
        glyphPixels.insert({x, y});
        EXPECT_EQ(At(x, y), 0);
      }
    }
  }
  EXPECT_EQ(changed, glyphPixels);
}

TEST_F(TextTest, CodesAbove127LeaveAnUntouchedGap) {
  FillPattern();
  const PictureCopy before = Snapshot();
  // The codes 0x82 and 0xff take the cells at x = 28 and x = 36. They draw nothing, not even the
  // background, but still move the position, so the second A starts at 20 + 3 * 8 = 44.
  const std::string text = std::string("A") + static_cast<char>(0x82) + static_cast<char>(0xff) + "A";
  DrawTextAt(20, 30, 10, 1, text);
  Points expected = Box(20, 30, 27, 37);
  expected.merge(Box(44, 30, 51, 37));
  EXPECT_EQ(Changed(before), expected);
  EXPECT_EQ(At(46, 30), 10);  // the second A, 8 pixels a character further on

  const PictureCopy again = Snapshot();
  // 128 is the first code without a glyph, tried here through the single-character call.
  DrawGlyph(100, 100, 10, 1, 128);
  EXPECT_EQ(Changed(again), Points{});
}

TEST_F(TextTest, TextIsCutAtTheScreenAndTheWindow) {
  FillPattern();
  PictureCopy before = Snapshot();
  // Six characters would reach column 347. The cut falls inside the third one, so a cell can be
  // drawn in part and is not dropped whole.
  DrawTextAt(300, 100, 10, 1, "ABCDEF");
  EXPECT_EQ(Changed(before), Box(300, 100, 319, 107));  // nothing wraps onto the next rows

  FillPattern();
  before = Snapshot();
  // Two cells from (-4, -3) span columns -4 to 11 and rows -3 to 4; what remains starts in the
  // middle of the first glyph.
  DrawTextAt(-4, -3, 10, 1, "AB");
  EXPECT_EQ(Changed(before), Box(0, 0, 11, 4));

  FillPattern();
  before = Snapshot();
  SetClip(0, 0, 100, 199);
  // The text would run to column 137, and the window's right limit, 100, is the last column drawn.
  DrawTextAt(90, 10, 10, 1, "ABCDEF");
  EXPECT_EQ(Changed(before), Box(90, 10, 100, 17));

  FillPattern();
  before = Snapshot();
  // The window still reaches column 100, so (10, 10) lies inside it and an unchanged picture is
  // due to the empty text, not to the clip.
  DrawTextAt(10, 10, 10, 1, "");
  EXPECT_EQ(Changed(before), Points{});
}

TEST_F(TextTest, ControlCodesDrawTheirGlyphs) {
  FillPattern();
  const PictureCopy before = Snapshot();
  DrawTextAt(0, 0, 10, 0, std::string("\x01\n", 2));
  // Code 1 is a face (top row 7e); code 10, a line feed, is drawn in the next cell (top row ff)
  // instead of breaking the line.
  EXPECT_EQ(At(0, 0), PatternAt(0, 0));
  EXPECT_EQ(At(1, 0), 10);
  EXPECT_EQ(At(8, 0), 10);
  EXPECT_EQ(At(15, 0), 10);
  // Two cells side by side take 16 columns and 8 rows. Had the line feed moved the text down,
  // pixels would appear from row 8 on.
  for (const Point& p : Changed(before)) {
    EXPECT_TRUE(p.first < 16 && p.second < 8) << p.first << "," << p.second;
  }
}

}  // namespace
