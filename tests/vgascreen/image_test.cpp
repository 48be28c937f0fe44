// Off-screen images: capture, show and release against the clip window.
#include <vector>

#include "runtime.h"
#include "screen_fixture.h"

namespace {

// Checks that a screen rectangle can be captured into an allocated block, drawn elsewhere and
// released, with the clip window limiting both capture and drawing. The tests fill the screen with
// a pattern whose value is known at each point, then compare image pixels, or the set of changed
// screen points, with what the pattern predicts. TearDown releases the shared image and expects no
// block to be held, so each test also checks for leaks, and releasing an image that is already
// empty has to be harmless.
class ImageTest : public ScreenTest {
 protected:
  void TearDown() override {
    ReleaseImage(image);
    EXPECT_EQ(rt::BlocksHeld(), 0u);
  }
  OffscreenImage image{0, 0, 0, 0, nullptr};
};

TEST_F(ImageTest, TheWholeScreenComesBackExactly) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  CaptureImage(0, 0, 319, 199, image);
  EXPECT_EQ(rt::BytesHeld(), 64000u);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  // Without blanking, the comparison would hold even if ShowImage drew nothing.
  std::memset(pc::pictureMemory, 0, pc::kPictureBytes);
  ShowImage(0, 0, image);
  EXPECT_EQ(Changed(pattern), Points{});
}

TEST_F(ImageTest, CaptureOrdersTheCornersAndCutsAtTheWindow) {
  FillPattern();
  // The corners come in reversed and both count as part of the image: columns 0..100 make 101,
  // rows 0..150 make 151.
  CaptureImage(100, 150, 0, 0, image);
  EXPECT_EQ(image.left, 0);
  EXPECT_EQ(image.top, 0);
  EXPECT_EQ(image.width, 101);
  EXPECT_EQ(image.height, 151);
  // Rows follow each other without padding, so pixel (i, j) lies at j * width + i.
  EXPECT_EQ(image.pixels[150 * 101 + 100], PatternAt(100, 150));
  EXPECT_EQ(image.pixels[7 * 101 + 3], PatternAt(3, 7));

  // Capturing again gives the old block back first.
  SetClip(0, 0, 319, 189);
  // The window ends at row 189, so rows 180..199 shrink to 10; with 11 columns the block takes 110
  // bytes.
  CaptureImage(0, 180, 10, 199, image);
  EXPECT_EQ(image.left, 0);
  EXPECT_EQ(image.top, 180);
  EXPECT_EQ(image.width, 11);
  EXPECT_EQ(image.height, 10);
  EXPECT_EQ(rt::BlocksHeld(), 1u);
  EXPECT_EQ(rt::BytesHeld(), 110u);
  EXPECT_EQ(image.pixels[9 * 11 + 10], PatternAt(10, 189));

  SetClip(50, 60, 70, 80);
  // Cut at the window's top-left corner, this leaves columns 50..55 and rows 60..65, and the block
  // starts with the pixel of that corner.
  CaptureImage(-100, -100, 55, 65, image);
  EXPECT_EQ((std::array<int, 4>{image.left, image.top, image.width, image.height}), (std::array<int, 4>{50, 60, 6, 6}));
  EXPECT_EQ(image.pixels[0], PatternAt(50, 60));
}

TEST_F(ImageTest, ACaptureOutsideTheWindowEmptiesTheImage) {
  FillPattern();
  CaptureImage(0, 0, 9, 9, image);
  ASSERT_EQ(rt::BlocksHeld(), 1u);
  // Right of the screen, above and left of it, and below it. Only the first round has a block to
  // give back; the later ones start from an empty image.
  for (const std::array<int16_t, 4> outside :
       {std::array<int16_t, 4>{400, 10, 500, 20}, std::array<int16_t, 4>{-20, -20, -1, -1},
        std::array<int16_t, 4>{0, 200, 319, 300}}) {
    CaptureImage(outside[0], outside[1], outside[2], outside[3], image);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(rt::BlocksHeld(), 0u);
  }
  // A window that misses the screen holds nothing to capture.
  CaptureImage(0, 0, 9, 9, image);
  SetClip(400, 0, 500, 199);
  CaptureImage(0, 0, 319, 199, image);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(rt::BlocksHeld(), 0u);
}

// One placement of the image. When its corner is cut off, the first visible pixel is not (0, 0):
// at (-20, -10) it is column 20, row 10.
struct ShowCase {
  int x, y;
  ClipWindow window;
  // The screen box drawn and the image pixel that lands on its top-left corner.
  Points drawn;
  int imageColumn, imageRow;
};

TEST_F(ImageTest, ShowImageCopiesWhatFallsInsideTheWindow) {
  // A 101 x 151 image whose pixel (i, j) is the pattern at (i + 200, j + 20).
  FillPattern();
  CaptureImage(200, 20, 300, 170, image);
  ASSERT_EQ(image.width, 101);
  ASSERT_EQ(image.height, 151);

  const ClipWindow full{0, 0, 319, 199};
  // The edge cases come in pairs: at x = -101 the 101 columns just miss the screen, while (-100,
  // -150) leaves the last pixel alone. At x = 32700 the right edge would be 32800, beyond a 16-bit
  // coordinate, and must not wrap round into view. The last window has its left side beyond its
  // right and lets nothing through.
  const std::vector<ShowCase> cases = {
      {0, 0, full, Box(0, 0, 100, 150), 0, 0},
      {250, 100, full, Box(250, 100, 319, 199), 0, 0},
      {-20, -10, full, Box(0, 0, 80, 140), 20, 10},
      {10, 10, {50, 60, 70, 80}, Box(50, 60, 70, 80), 40, 50},
      {60, 70, {50, 60, 319, 199}, Box(60, 70, 160, 199), 0, 0},
      {320, 0, full, {}, 0, 0},
      {0, 200, full, {}, 0, 0},
      {-101, 0, full, {}, 0, 0},
      {0, -151, full, {}, 0, 0},
      {-100, -150, full, {{0, 0}}, 100, 150},
      {32767, 32767, full, {}, 0, 0},
      {-32768, -32768, full, {}, 0, 0},
      {32700, 0, full, {}, 0, 0},
      {0, 0, {400, 0, 319, 199}, {}, 0, 0},
  };
  for (const ShowCase& c : cases) {
    std::memset(pc::pictureMemory, 0, pc::kPictureBytes);
    const PictureCopy blank = Snapshot();
    clipWindow = c.window;
    ShowImage(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), image);
    const Points changed = Changed(blank);
    EXPECT_EQ(changed, c.drawn) << "at " << c.x << "," << c.y;
    if (!c.drawn.empty()) {
      // The first point of a box is its top-left corner. In the third case that is (0, 0), so
      // screen point (5, 5) must show image pixel (25, 15).
      const Point corner = *c.drawn.begin();
      for (const Point& p : changed) {
        const int i = c.imageColumn + p.first - corner.first;
        const int j = c.imageRow + p.second - corner.second;
        ASSERT_EQ(At(p.first, p.second), image.pixels[j * image.width + i]) << p.first << "," << p.second;
      }
    }
  }
}

TEST_F(ImageTest, EmptyImagesShowAndReleaseNothing) {
  FillPattern();
  const PictureCopy pattern = Snapshot();
  ShowImage(0, 0, image);
  ReleaseImage(image);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(Changed(pattern), Points{});

  CaptureImage(0, 0, 9, 4, image);
  ReleaseImage(image);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 10);  // width and height keep their values
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(rt::BlocksHeld(), 0u);
  std::memset(pc::pictureMemory, 0, pc::kPictureBytes);
  const PictureCopy blank = Snapshot();
  // The size still reads 10 x 5, so the null pixels alone have to mark the image as empty, for
  // showing and for a second release.
  ShowImage(0, 0, image);
  ReleaseImage(image);
  EXPECT_EQ(Changed(blank), Points{});
}

TEST_F(ImageTest, TheProgramMayDrawIntoTheBlock) {
  FillPattern();
  CaptureImage(0, 0, 100, 150, image);
  std::memset(image.pixels, 5, static_cast<size_t>(image.width) * image.height);
  // Row 2, column 3 of the block, which shows at (203, 2) once the image is drawn at (200, 0).
  image.pixels[2 * 101 + 3] = 9;
  ShowImage(200, 0, image);
  EXPECT_EQ(At(200, 0), 5);
  EXPECT_EQ(At(203, 2), 9);
  EXPECT_EQ(At(300, 150), 5);
  // The nearest points left of the image and below its last row, 150, keep the pattern.
  EXPECT_EQ(At(199, 0), PatternAt(199, 0));
  EXPECT_EQ(At(200, 151), PatternAt(200, 151));
}

}  // namespace
