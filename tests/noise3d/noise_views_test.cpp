// noise3d's pictures in-process: the value colours, the flat panels and the column view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "noise_model.h"
#include "noise_views.h"
#include "program_testing.h"
#include "vgascreen.h"

namespace noise3d {

namespace {

class NoiseViews : public ::testing::Test {
 protected:
  void SetUp() override {
    StartProgramForTest(nullptr, false);
    OpenScreen();
    MakeViewImage();
    InitModel();
  }
  void TearDown() override {
    FreeModel();
    ReleaseImage(viewImage);
    CloseScreen();
  }
  static void FillAverage(float value) {
    for (float& cell : average->cells) cell = value;
  }
  static uint8_t ViewPixel(int u, int w) { return viewImage.pixels[kViewWidth * w + u]; }
};

TEST(NoiseValueColour, TakesTheLowByteOfTheValueCutTowardsZero) {
  const struct {
    float value;
    uint8_t colour;
  } cases[] = {{0.0f, 0},
               {0.99f, 0},
               {-0.5f, 0},
               {-0.99f, 0},
               {1.0f, 1},
               {63.7f, 63},
               {-1.0f, 255},
               {-1.5f, 255},
               {-128.0f, 128},
               {255.9f, 255},
               {256.0f, 0},
               {300.0f, 44},
               {-300.0f, 212},
               // Past 32 bits the value is a multiple of 256; just below, its low byte shows.
               {2147483520.0f, 128},
               {-2147483520.0f, 128},
               {2147483648.0f, 0},
               {-2147483648.0f, 0},
               {3.0e9f, 0},
               {-3.0e9f, 0},
               {1.0e18f, 0}};
  for (const auto& c : cases) EXPECT_EQ(ValueColour(c.value), c.colour) << c.value;
}

TEST_F(NoiseViews, ViewImageIsTheCapturedRectangle) {
  EXPECT_EQ(viewImage.left, 0);
  EXPECT_EQ(viewImage.top, 0);
  EXPECT_EQ(viewImage.width, 101);
  EXPECT_EQ(viewImage.height, 151);
  EXPECT_NE(viewImage.pixels, nullptr);
}

TEST_F(NoiseViews, PanelsAreTransposedInteriorOnly) {
  std::memset(pc::pictureMemory, 77, pc::kPictureBytes);
  FillAverage(-1000.0f);  // no columns in the view
  average->At(3, 7) = 5.5f;
  field->At(3, 7) = -2.5f;
  average->At(62, 1) = 40.0f;
  field->At(1, 62) = 41.0f;
  DrawFieldPanels();

  EXPECT_EQ(ReadPixel(7, 3), 5);
  EXPECT_EQ(ReadPixel(107, 3), 254);
  EXPECT_EQ(ReadPixel(3, 7), ValueColour(-1000.0f));
  EXPECT_EQ(ReadPixel(103, 7), 0);
  EXPECT_EQ(ReadPixel(1, 62), 40);
  EXPECT_EQ(ReadPixel(162, 1), 41);
  // Edge cells are not drawn: the rows and columns around both panels keep what was there.
  for (int i = 0; i <= 63; ++i) {
    for (int left : {0, 100}) {
      EXPECT_EQ(ReadPixel(static_cast<int16_t>(left + i), 0), 77);
      EXPECT_EQ(ReadPixel(static_cast<int16_t>(left + i), 63), 77);
      EXPECT_EQ(ReadPixel(static_cast<int16_t>(left), static_cast<int16_t>(i)), 77);
      EXPECT_EQ(ReadPixel(static_cast<int16_t>(left + 63), static_cast<int16_t>(i)), 77);
    }
  }
  EXPECT_EQ(ReadPixel(80, 30), 77);
  EXPECT_EQ(ReadPixel(199, 30), 77);
  // The column view comes with the panels.
  EXPECT_EQ(ReadPixel(200, 0), 0);
  EXPECT_EQ(ReadPixel(300, 150), 0);
  EXPECT_EQ(ReadPixel(301, 150), 77);
  EXPECT_EQ(ReadPixel(300, 151), 77);
}

// One cell of lattice column 5 (depth row 2, base row 122), lattice row 10: image column 12.
struct ColumnCase {
  float value;
  int pixels;  // column pixels from the base up; 0 for no column
};
void PrintTo(const ColumnCase& c, std::ostream* out) { *out << "average " << c.value; }

class NoiseColumnHeights : public NoiseViews, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(NoiseColumnHeights, OneCellGivesOneColumnOfItsColour) {
  constexpr int kU = 12, kBase = 122;
  const ColumnCase& c = GetParam();
  std::memset(pc::pictureMemory, 77, pc::kPictureBytes);
  FillAverage(-1000.0f);
  average->At(5, 10) = c.value;
  DrawColumnView();
  for (int w = 0; w < kViewHeight; ++w) {
    for (int u = 0; u < kViewWidth; ++u) {
      const bool inColumn = u == kU && w <= kBase && w > kBase - c.pixels;
      const uint8_t expected = inColumn ? ValueColour(c.value) : 0;
      ASSERT_EQ(ViewPixel(u, w), expected) << "image " << u << "," << w;
      ASSERT_EQ(ReadPixel(static_cast<int16_t>(kViewLeft + u), static_cast<int16_t>(w)), expected)
          << "screen " << kViewLeft + u << "," << w;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, NoiseColumnHeights,
                         ::testing::Values(ColumnCase{-1000.0f, 0}, ColumnCase{-129.0f, 0}, ColumnCase{-128.9f, 1},
                                           ColumnCase{-127.0f, 1}, ColumnCase{-126.5f, 1}, ColumnCase{-126.0f, 2},
                                           ColumnCase{-1.5f, 64}, ColumnCase{0.0f, 65}, ColumnCase{1.0f, 65},
                                           ColumnCase{2.0f, 66}, ColumnCase{100.0f, 115},
                                           // Columns rising to row 0 and past it.
                                           ColumnCase{115.0f, 122}, ColumnCase{116.0f, 123}, ColumnCase{3e9f, 123},
                                           ColumnCase{1e18f, 123}));

TEST_F(NoiseViews, NearestRowOfEdgeCellsHidesWhatLiesBehind) {
  FillAverage(100.0f);  // h = 114 everywhere behind
  for (int y = 0; y < kLatticeSide; ++y) average->At(kGridLast, y) = 0.0f;
  DrawColumnView();
  // Depth row 31 has its base on row 151, outside the image: its h = 64 columns cover rows 87 to 150.
  for (int u = 31; u <= 94; ++u) {
    for (int w = 87; w <= 150; ++w) ASSERT_EQ(ViewPixel(u, w), 0) << u << "," << w;
    // Above the band the rows behind still show, the nearest of them (depth 30, base 150) up to row 36.
    if (u <= 93) {
      EXPECT_EQ(ViewPixel(u, 86), 100) << u;
      EXPECT_EQ(ViewPixel(u, 36), 100) << u;
    }
  }
  EXPECT_EQ(ViewPixel(30, 149), 100);  // depth 30 starts at image column 30
  EXPECT_EQ(ViewPixel(30, 150), 100);
  EXPECT_EQ(ViewPixel(29, 150), 0);  // no depth row has its base there
}

TEST_F(NoiseViews, NothingIsWrittenOutsideTheImage) {
  // Columns so tall they rise past row 0, and a nearest row whose base lies below the last row.
  constexpr size_t kGuard = 4096;
  constexpr uint8_t kGuardByte = 0xA5;
  const size_t size = static_cast<size_t>(kViewWidth) * kViewHeight;
  std::vector<uint8_t> guarded(size + 2 * kGuard, kGuardByte);
  uint8_t* const own = viewImage.pixels;
  viewImage.pixels = guarded.data() + kGuard;
  FillAverage(1000.0f);
  DrawColumnView();
  viewImage.pixels = own;

  for (size_t i = 0; i < kGuard; ++i) {
    ASSERT_EQ(guarded[i], kGuardByte) << "before the block, " << kGuard - i;
    ASSERT_EQ(guarded[kGuard + size + i], kGuardByte) << "after the block, " << i;
  }
  const uint8_t colour = ValueColour(1000.0f);
  for (int u = 0; u < kViewWidth; ++u) {
    const int nearest = u <= 94 ? std::min(u, 31) : -1;  // nearest depth row reaching column u
    for (int w = 0; w < kViewHeight; ++w) {
      const bool covered = nearest >= 0 && w <= kViewBaseRow + nearest && u - nearest <= 63;
      ASSERT_EQ(guarded[kGuard + static_cast<size_t>(kViewWidth * w + u)], covered ? colour : 0) << u << "," << w;
    }
  }
}

// The column view painted the plain way: every column of every odd lattice column, far to near,
// each pixel overwritten by whatever comes later, pixels outside the image left out.
std::vector<uint8_t> PaintFarToNear(const RealGrid& a) {
  std::vector<uint8_t> image(static_cast<size_t>(kViewWidth) * kViewHeight, 0);
  for (int x = 1; x < kLatticeSide; x += 2) {
    const int d = x / 2;
    for (int y = 0; y < kLatticeSide; ++y) {
      const int64_t t = static_cast<int64_t>(static_cast<double>(a.At(x, y)) + 128.0);
      if (t < 0) continue;
      const auto colour = static_cast<uint8_t>(static_cast<int64_t>(a.At(x, y)));
      for (int64_t w = kViewBaseRow + d - t / 2; w <= kViewBaseRow + d; ++w) {
        if (w >= 0 && w < kViewHeight) image[static_cast<size_t>(kViewWidth * w + y + d)] = colour;
      }
    }
  }
  return image;
}

TEST_F(NoiseViews, NearerRowsHideFartherOnesAsPaintingFarToNearWould) {
  // Spreads that give gaps (no column), tiny columns, ordinary ones and columns past row 0.
  const struct { double low, high; } spreads[] = {{-140.0, -110.0}, {-20.0, 20.0}, {-300.0, 300.0}, {-135.0, 400.0}};
  rt::SetRandomSeed(99);
  for (const auto& spread : spreads) {
    for (float& cell : average->cells) {
      cell = static_cast<float>(spread.low + (spread.high - spread.low) * rt::RandomReal());
    }
    DrawColumnView();
    const std::vector<uint8_t> expected = PaintFarToNear(*average);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(viewImage.pixels[i], expected[i])
          << "spread " << spread.low << " to " << spread.high << ", pixel " << i % kViewWidth << "," << i / kViewWidth;
    }
  }
}

TEST_F(NoiseViews, EvenLatticeColumnsAreNotShown) {
  FillAverage(-1000.0f);
  for (int y = 0; y < kLatticeSide; ++y) {
    for (int x = 0; x < kLatticeSide; x += 2) average->At(x, y) = 50.0f;
  }
  DrawColumnView();
  for (int i = 0; i < kViewWidth * kViewHeight; ++i) ASSERT_EQ(viewImage.pixels[i], 0) << i;
}

TEST_F(NoiseViews, ViewIsRebuiltFromNothingEachTime) {
  FillAverage(100.0f);
  DrawColumnView();
  FillAverage(-1000.0f);
  DrawColumnView();
  for (int i = 0; i < kViewWidth * kViewHeight; ++i) ASSERT_EQ(viewImage.pixels[i], 0) << i;
}

}  // namespace

}  // namespace noise3d
