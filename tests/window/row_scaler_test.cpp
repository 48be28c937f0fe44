// The surface path's scaling: which runs of a row changed, and those runs widened into the
// drawable at every whole scale and at scales that are not whole, against a plain reference.
#include "row_scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

namespace host::windowparts {
namespace {

struct RunsCase {
  const char* what;
  std::vector<int> changedColumns;
  std::vector<ColumnRun> runs;
};

std::vector<int> EveryNthWord(int n) {
  std::vector<int> columns;
  for (int word = 0; word < pc::kScreenWidth / kRunWord; word += n) columns.push_back(kRunWord * word + 3);
  return columns;
}

TEST(ChangedRuns, EightColumnsAtATimeJoinedAcrossOneUnchangedWord) {
  std::vector<int> everyColumn;
  for (int x = 0; x < pc::kScreenWidth; ++x) everyColumn.push_back(x);
  std::vector<ColumnRun> everyThirdWord;
  for (int word = 0; word < pc::kScreenWidth / kRunWord; word += 3) {
    everyThirdWord.push_back({kRunWord * word, kRunWord * (word + 1)});
  }
  const RunsCase cases[] = {
      {"none", {}, {}},
      {"the first pixel", {0}, {{0, 8}}},
      {"the last pixel", {319}, {{312, 320}}},
      {"both ends of one word", {8, 15}, {{8, 16}}},
      {"two words side by side", {7, 8}, {{0, 16}}},
      {"one unchanged word between: joined", {0, 16}, {{0, 24}}},
      {"two unchanged words between: apart", {0, 24}, {{0, 8}, {24, 32}}},
      {"every word", everyColumn, {{0, 320}}},
      {"every other word: one run", EveryNthWord(2), {{0, 312}}},
      {"every third word: the most runs a row can have", EveryNthWord(3), everyThirdWord},
  };
  uint8_t before[pc::kScreenWidth];
  for (int x = 0; x < pc::kScreenWidth; ++x) before[x] = static_cast<uint8_t>(x * 7);
  for (const RunsCase& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t now[pc::kScreenWidth];
    std::memcpy(now, before, sizeof now);
    for (const int x : c.changedColumns) now[x] = static_cast<uint8_t>(now[x] + 1);
    ColumnRun runs[kMaxRuns];
    const int count = ChangedRuns(now, before, runs);
    ASSERT_LE(count, kMaxRuns);
    EXPECT_EQ(std::vector<ColumnRun>(runs, runs + count), c.runs);
  }
}

constexpr uint32_t kUntouched = 0xDEADBEEF;

// A drawable of 32-bit pixels a margin larger than the picture's place of pictureW x pictureH, its
// rows padded: whatever the scaler writes off the place shows.
struct TestDrawable {
  TestDrawable(int pictureW, int pictureH)
      : place{5, 3, pictureW, pictureH},
        width(pictureW + 11),
        height(pictureH + 7),
        pitch(4 * (width + 3)),
        memory(static_cast<size_t>(pitch / 4 * height), kUntouched) {}

  Drawable Memory() { return Drawable{reinterpret_cast<uint8_t*>(memory.data()), pitch}; }
  uint32_t At(int x, int y) const { return memory[static_cast<size_t>(y * (pitch / 4) + x)]; }
  void Clear() { std::fill(memory.begin(), memory.end(), kUntouched); }

  Rect place;
  int width, height, pitch;
  std::vector<uint32_t> memory;
};

// Distinct colours for the registers, none of them kUntouched.
std::vector<uint32_t> Colours() {
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = 0xFF000000u | i * 0x010203u;
  return colours;
}

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> picture(pc::kPictureBytes);
  for (int i = 0; i < pc::kPictureBytes; ++i) picture[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + i / 320);
  return picture;
}

// What the drawable should hold at (x, y) of the picture's place: the picture pixel under it.
uint32_t Expected(const std::vector<uint8_t>& picture, const std::vector<uint32_t>& colours, const Rect& r, int x,
                  int y) {
  const int column = x * pc::kScreenWidth / r.w, row = y * pc::kScreenHeight / r.h;
  return colours[picture[static_cast<size_t>(pc::kScreenWidth * row + column)]];
}

// The runs of picture columns drawn again in each picture row.
struct RowRuns {
  int row;
  std::vector<ColumnRun> runs;
};

// Every pixel of the drawable: the reference where the picture's place shows one of `drawn`'s
// runs, untouched elsewhere. The first wrong one, if any; `bounds` the drawable rectangle of the
// runs (empty at the place's corner when none).
::testing::AssertionResult Holds(const TestDrawable& d, const std::vector<uint8_t>& picture,
                                 const std::vector<uint32_t>& colours, const std::vector<RowRuns>& drawn,
                                 Rect* bounds) {
  const Rect& r = d.place;
  std::vector<std::vector<ColumnRun>> runsOfRow(pc::kScreenHeight);
  for (const RowRuns& rr : drawn) runsOfRow[static_cast<size_t>(rr.row)] = rr.runs;
  int left = d.width, right = 0, top = d.height, bottom = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const int px = x - r.x, py = y - r.y;
      bool in = false;
      if (px >= 0 && py >= 0 && px < r.w && py < r.h) {
        const int column = px * pc::kScreenWidth / r.w, row = py * pc::kScreenHeight / r.h;
        for (const ColumnRun& run : runsOfRow[static_cast<size_t>(row)]) {
          in = in || (column >= run.begin && column < run.end);
        }
      }
      const uint32_t want = in ? Expected(picture, colours, r, px, py) : kUntouched;
      if (d.At(x, y) != want) {
        return ::testing::AssertionFailure()
               << "drawable (" << x << ", " << y << ") holds " << std::hex << d.At(x, y) << ", not " << want;
      }
      if (in) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
    }
  }
  *bounds = top < bottom ? Rect{left, top, right - left, bottom - top} : Rect{r.x, r.y, 0, 0};
  return ::testing::AssertionSuccess();
}

struct ScaleCase {
  const char* what;
  int w, h;
};

const ScaleCase kScales[] = {
    {"scale 1", 320, 200},          {"scale 2, 4:3", 640, 480},         {"scale 3, 4:3", 960, 720},
    {"scale 4, square", 1280, 800}, {"scale 5, 4:3", 1600, 1200},       {"scale 6, 4:3", 1920, 1440},
    {"scale 7, 4:3", 2240, 1680},   {"not whole: 500 x 375", 500, 375}, {"smaller than the picture", 160, 120},
};

const std::vector<RowRuns> kWholePicture = [] {
  std::vector<RowRuns> all;
  for (int row = 0; row < pc::kScreenHeight; ++row) all.push_back({row, {{0, pc::kScreenWidth}}});
  return all;
}();

TEST(RowScaler, AWholeDrawingFillsThePlaceAndNothingElse) {
  const std::vector<uint8_t> picture = Picture();
  const std::vector<uint32_t> colours = Colours();
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(c.what);
    TestDrawable d(c.w, c.h);
    RowScaler scaler;
    scaler.Layout(d.place);
    const Rect written = scaler.ScaleRows(picture.data(), colours.data(), d.Memory(), 0, pc::kScreenHeight - 1, true);
    Rect bounds;
    EXPECT_TRUE(Holds(d, picture, colours, kWholePicture, &bounds));
    EXPECT_EQ(written, d.place);
  }
}

// After a whole drawing only the runs that changed are written again, in every drawable row that
// shows their picture row; the rectangle returned is theirs.
TEST(RowScaler, OnlyTheChangedRunsAreWrittenAgain) {
  struct Change {
    const char* what;
    std::vector<std::pair<int, int>> pixels;  // column, row
    int firstRow, lastRow;                    // the rows the caller says changed
    std::vector<RowRuns> drawn;
  };
  const Change changes[] = {
      {"nothing", {}, 0, 199, {}},
      {"both ends of one word", {{96, 50}, {103, 50}}, 50, 50, {{50, {{96, 104}}}}},
      {"the two corners", {{0, 0}, {319, 199}}, 0, 199, {{0, {{0, 8}}}, {199, {{312, 320}}}}},
      {"two runs in one row", {{0, 10}, {40, 10}}, 10, 10, {{10, {{0, 8}, {40, 48}}}}},
      {"a row outside the rows given stays", {{5, 120}, {5, 121}}, 121, 121, {{121, {{0, 8}}}}},
  };
  const std::vector<uint32_t> colours = Colours();
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> picture = Picture();
    TestDrawable d(c.w, c.h);
    RowScaler scaler;
    scaler.Layout(d.place);
    scaler.ScaleRows(picture.data(), colours.data(), d.Memory(), 0, pc::kScreenHeight - 1, true);
    for (const Change& change : changes) {
      SCOPED_TRACE(change.what);
      d.Clear();
      for (const auto& [x, y] : change.pixels) ++picture[static_cast<size_t>(pc::kScreenWidth * y + x)];
      const Rect written =
          scaler.ScaleRows(picture.data(), colours.data(), d.Memory(), change.firstRow, change.lastRow, false);
      Rect bounds;
      EXPECT_TRUE(Holds(d, picture, colours, change.drawn, &bounds));
      EXPECT_EQ(written, bounds) << written.x << ", " << written.y << ", " << written.w << " x " << written.h;
    }
  }
}

}  // namespace
}  // namespace host::windowparts
