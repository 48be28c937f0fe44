// row_scaler.h - the picture scaled by whole pixels into a drawable of 32-bit pixels, writing only
// what changed: each picture row is compared eight pixels at a time with the picture the drawable
// holds, and only the runs of columns that differ are widened through the registers' colours,
// built once per picture row and copied to the drawable rows that repeat it. Plain buffers, no SDL
// and no allocation while scaling; the presenter's surface path runs it on the presenter's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "pc.h"
#include "placement.h"

namespace host::windowparts {

// A run of picture columns [begin, end) of one row.
struct ColumnRun {
  int begin = 0;
  int end = 0;
  bool operator==(const ColumnRun&) const = default;
};

inline constexpr int kRunWord = 8;  // columns compared at a time
inline constexpr int kMaxRuns = pc::kScreenWidth / kRunWord / 2 + 1;

// The columns of a picture row that differ from `before`, eight at a time, in at most kMaxRuns
// runs; runs apart by one unchanged word are joined (writing it costs less than a second copy).
int ChangedRuns(const uint8_t* now, const uint8_t* before, ColumnRun* runs);

// A drawable's memory: 32-bit pixels, rows `pitch` bytes apart.
struct Drawable {
  uint8_t* pixels = nullptr;
  int pitch = 0;
};

class RowScaler {
 public:
  // The picture goes to `place` of the drawable from now on (its tables are made here).
  void Layout(const Rect& place);
  // Scales picture rows first..last into `to`, all of them with `whole`, else only the runs of
  // columns that differ from the picture drawn before (which then holds them). Returns the
  // drawable rectangle written (empty, at the picture's corner, when none).
  Rect ScaleRows(const uint8_t* picture, const uint32_t* colours, Drawable to, int firstRow, int lastRow, bool whole);

 private:
  Rect place_;
  // The picture column and row of each drawable column and row of the picture.
  std::vector<uint16_t> sourceColumn_;
  std::vector<uint16_t> sourceRow_;
  // The first drawable column of each picture column, and one past the last.
  std::vector<uint16_t> columnStart_;
  std::vector<uint32_t> rowBuffer_;  // one drawable row, built once per picture row
  int wholeScaleX_ = 0;              // drawable columns a picture column when whole, else 0
  // The picture the drawable holds (where drawn from a picture).
  uint8_t drawn_[pc::kPictureBytes] = {};
};

}  // namespace host::windowparts
