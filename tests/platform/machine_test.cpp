// Video mode, colour registers, status port, and the picture files written from them.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "headless_run.h"
#include "host.h"
#include "pc.h"
#include "picture_files.h"
#include "testing.h"

namespace {

TEST(Video, GraphicsModeClearsThePictureAndLoadsTheStandardColours) {
  std::ifstream file(STANDARD_PALETTE_FILE);
  ASSERT_TRUE(file) << "the reference palette is missing: " << STANDARD_PALETTE_FILE;
  std::vector<uint8_t> expected(pc::kPaletteBytes, 0);
  int index = 0;
  int red = 0;
  int green = 0;
  int blue = 0;
  int lines = 0;
  while (file >> index >> red >> green >> blue) {
    // The index is checked before it is used, since it decides where in the 768 bytes of the table
    // the three values are written.
    ASSERT_TRUE(index >= 0 && index < 256) << index;
    const auto at = static_cast<size_t>(3 * index);
    expected[at] = static_cast<uint8_t>(red);
    expected[at + 1] = static_cast<uint8_t>(green);
    expected[at + 2] = static_cast<uint8_t>(blue);
    ++lines;
  }
  // Reading stops at the first line that does not parse, so a damaged or shortened file shows up
  // here as a count below 256.
  ASSERT_EQ(lines, 256) << "the palette file should list every register";

  platform::StartHeadlessForTest();
  // The picture and one register are spoiled first; otherwise a mode change that did nothing could
  // pass on a machine that was already clear.
  std::fill_n(pc::Picture(), pc::kPictureBytes, uint8_t{9});
  pc::WriteColourRegister(15, 1, 2, 3);
  pc::EnterGraphicsMode();
  EXPECT_TRUE(pc::InGraphicsMode());
  const std::vector<uint8_t> registers(pc::ColourRegisters(), pc::ColourRegisters() + pc::kPaletteBytes);
  EXPECT_EQ(registers, expected);
  EXPECT_EQ(std::count(pc::Picture(), pc::Picture() + pc::kPictureBytes, 0), pc::kPictureBytes);

  // Going back to text mode must leave the picture bytes alone, unlike entering graphics mode,
  // which clears them.
  pc::Picture()[100] = 5;
  pc::EnterTextMode();
  EXPECT_FALSE(pc::InGraphicsMode());
  EXPECT_EQ(pc::Picture()[100], 5);
}

TEST(Video, RegistersKeepSixBits) {
  platform::StartHeadlessForTest();
  // Register 200 starts at byte 3 * 200 = 600. Only the low six bits are kept, with no clamping:
  // 63 stays 63, 64 becomes 0 and 255 becomes 63.
  pc::WriteColourRegister(200, 63, 64, 255);
  const uint8_t* r = pc::ColourRegisters();
  EXPECT_EQ(r[600], 63);
  EXPECT_EQ(r[601], 0);
  EXPECT_EQ(r[602], 63);

  uint8_t table[pc::kPaletteBytes];
  for (int i = 0; i < pc::kPaletteBytes; ++i) {
    // The cast wraps at 256, which is a multiple of 64, so the low six bits are still those of i
    // and the check below can use i & 63 for the whole table.
    table[i] = static_cast<uint8_t>(i);
  }
  pc::SetAllColourRegisters(table);
  uint8_t back[pc::kPaletteBytes] = {};
  pc::ReadAllColourRegisters(back);
  for (int i = 0; i < pc::kPaletteBytes; ++i) {
    ASSERT_EQ(back[i], i & 63) << i;
  }
}

TEST(Video, StatusPortBlankingBitAlternates) {
  platform::StartHeadlessForTest();
  // Every read flips the bit, so the order of the reads matters: this is the first, and each turn
  // of the loop makes two more, the first of which differs from it and the second agrees.
  const uint8_t first = pc::ReadDisplayStatus() & pc::kBlankingBit;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(pc::ReadDisplayStatus() & pc::kBlankingBit, first);
    EXPECT_EQ(pc::ReadDisplayStatus() & pc::kBlankingBit, first);
  }
}

// A small known picture: a gradient, with registers 0..255 = (i & 63, 42, 63 - (i & 63)).
void PaintKnownPicture() {
  platform::StartHeadlessForTest();
  pc::EnterGraphicsMode();
  for (int i = 0; i < pc::kPictureBytes; ++i) {
    // The value is column plus row, cut to a byte: the last pixel is 319 + 199 = 518, stored as 6.
    // Neighbouring rows therefore differ by one step, so a row or column out of place is noticed.
    pc::Picture()[i] = static_cast<uint8_t>(i % 320 + i / 320);
  }
  for (int i = 0; i < 256; ++i) {
    pc::WriteColourRegister(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63), 42,
                            static_cast<uint8_t>(63 - (i & 63)));
  }
}

// A PNG file opened with libpng's low-level reader, its header read: for the chunks themselves.
class PngReader {
 public:
  // When the file cannot be opened, png and info stay null, so a test has to check Open() before
  // using them. Otherwise the reader stops just after the header, where the chunks can be asked
  // for and png_read_row will give the first row.
  explicit PngReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_ == nullptr) return;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(png);
    png_init_io(png, file_);
    png_read_info(png, info);
  }
  ~PngReader() {
    if (file_ == nullptr) return;
    // The libpng structures go first because they still refer to the file, which is closed after
    // them.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file_);
  }
  // A copy would release the same structures and close the same file a second time.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  bool Open() const { return file_ != nullptr; }

  png_structp png = nullptr;
  png_infop info = nullptr;

 private:
  std::FILE* file_;
};

TEST(PictureFiles, DumpIsPictureThenRegisters) {
  PaintKnownPicture();
  const std::string path = testsupport::TempFile("known.dump");
  std::string error;
  ASSERT_TRUE(media::WritePictureDump(path, &error)) << error;
  const testsupport::Picture dump = testsupport::LoadDump(path);
  EXPECT_TRUE(std::equal(dump.pixels.begin(), dump.pixels.end(), pc::Picture()));
  EXPECT_TRUE(std::equal(dump.registers.begin(), dump.registers.end(), pc::ColourRegisters()));
}

TEST(PictureFiles, PngIsIndexedThroughTheRegistersWithTheMonitorAspect) {
  PaintKnownPicture();
  const std::string path = testsupport::TempFile("known.png");
  std::string error;
  ASSERT_TRUE(media::WritePicturePng(path, &error)) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This call reads only the header. The pixels are not fetched through it, so png_image_free has
  // to release what it holds.
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
  EXPECT_EQ(image.colormap_entries, 256u);
  png_image_free(&image);

  const PngReader reader(path);
  ASSERT_TRUE(reader.Open());
  png_structp png = reader.png;
  png_infop info = reader.info;
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  png_colorp palette = nullptr;
  int entries = 0;
  ASSERT_NE(png_get_PLTE(png, info, &palette, &entries), 0u);
  ASSERT_EQ(entries, 256);
  for (int i = 0; i < 256; ++i) {
    const int v = i & 63;
    // A register's 0 to 63 is stretched to 0 to 255 and rounded: 1 gives 4.05 and so 4, 42 gives
    // exactly 170, and 63 gives 255.
    EXPECT_EQ(palette[i].red, std::lround(v * 255.0 / 63.0)) << i;
    EXPECT_EQ(palette[i].green, 170) << i;  // 42
    EXPECT_EQ(palette[i].blue, std::lround((63 - v) * 255.0 / 63.0)) << i;
  }
  EXPECT_EQ(palette[63].red, 255);
  png_uint_32 perX = 0;
  png_uint_32 perY = 0;
  int unit = -1;
  ASSERT_NE(png_get_pHYs(png, info, &perX, &perY, &unit), 0u);
  // Six pixels across take the length of five down, so a pixel is narrower than it is high. The
  // 320 by 200 picture is then shown as 320 * 5 to 200 * 6, which is 4:3.
  EXPECT_EQ(perX * 5, perY * 6) << "pixel aspect 5:6 (width:height)";
  std::vector<uint8_t> row(320);
  bool same = true;
  // libpng hands out rows strictly from the top, one per call, so each must be read even after a
  // difference has been found.
  for (int y = 0; y < 200; ++y) {
    png_read_row(png, row.data(), nullptr);
    same = same && std::equal(row.begin(), row.end(), pc::Picture() + 320 * y);
  }
  EXPECT_TRUE(same) << "the PNG's indices are the picture bytes";
}

// A screenshot at N times the size shown: square pixels, each picture row repeated as the window
// repeats it (row y of the file shows picture row y * 200 / height), each column N times.
TEST(PictureFiles, APngAtAScaleIsThePictureAsShownWithSquarePixels) {
  // The width is 320 * scale. The height is 200 * scale when squarePixels is set and 240 * scale
  // otherwise, which makes the image 4:3: scale 3 gives 960 by 600 or 960 by 720.
  struct Case {
    int scale;
    bool squarePixels;
    png_uint_32 width, height;
  };
  for (const Case& c :
       {Case{2, false, 640, 480}, Case{3, false, 960, 720}, Case{5, false, 1600, 1200}, Case{3, true, 960, 600}}) {
    SCOPED_TRACE(::testing::Message() << c.scale << (c.squarePixels ? " square" : " 4:3"));
    PaintKnownPicture();
    const std::string path = testsupport::TempFile("scaled.png");
    std::string error;
    ASSERT_TRUE(media::WritePicturePng(path, &error, c.squarePixels, c.scale)) << error;
    const PngReader reader(path);
    ASSERT_TRUE(reader.Open());
    png_structp png = reader.png;
    png_infop info = reader.info;
    EXPECT_EQ(png_get_image_width(png, info), c.width);
    EXPECT_EQ(png_get_image_height(png, info), c.height);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    png_uint_32 perX = 0, perY = 0;
    int unit = -1;
    ASSERT_NE(png_get_pHYs(png, info, &perX, &perY, &unit), 0u);
    EXPECT_EQ(perX, perY) << "square pixels";
    std::vector<uint8_t> row(c.width);
    // Differences are counted and checked once, since a check per pixel could print nearly two
    // million failures at scale 5.
    int wrong = 0;
    for (png_uint_32 y = 0; y < c.height; ++y) {
      png_read_row(png, row.data(), nullptr);
      // At height 480 the file rows 0 to 2 show picture row 0, rows 3 and 4 show row 1, and row 5
      // starts row 2. Picture rows are thus repeated unevenly, while each column is repeated
      // exactly scale times.
      const uint8_t* source = pc::Picture() + 320 * (y * 200 / c.height);
      for (png_uint_32 x = 0; x < c.width; ++x)
        wrong += row[x] == source[x / static_cast<png_uint_32>(c.scale)] ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PictureFiles, AFailedWriteIsReported) {
  platform::StartHeadlessForTest();
  const std::string path = testsupport::TempFile("no-such-folder/picture");
  std::string error;
  EXPECT_FALSE(media::WritePictureDump(path, &error));
  EXPECT_NE(error.find("cannot write " + path), std::string::npos) << error;
  // Without this, the message left by the dump could satisfy the second check even if the PNG
  // writer reported nothing.
  error.clear();
  EXPECT_FALSE(media::WritePicturePng(path + ".png", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
