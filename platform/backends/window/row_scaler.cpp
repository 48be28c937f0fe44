// row_scaler.cpp - the surface path's scaling of changed runs (the window's hot path).
#include "row_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "shown_shape.h"

namespace host::windowparts {
namespace {

// `count` picture pixels in drawable colours, each kScale wide.
template <int kScale>
void Widen(uint32_t* to, const uint8_t* from, int count, const uint32_t* colours) {
  for (int x = 0; x < count; ++x) {
    const uint32_t c = colours[from[x]];
    for (int k = 0; k < kScale; ++k) to[kScale * x + k] = c;
  }
}

// `run` widened into `built` (a drawable row) when the scale is one of kScales, each with the
// scale known to the compiler; false otherwise.
template <int... kScales>
bool WidenWhole(int scale, uint32_t* built, const uint8_t* from, ColumnRun run, const uint32_t* colours) {
  // The fold stops at the first scale that matches, and the comma expression makes that branch
  // true. A scale of 0 matches none, so the caller falls back to its column table.
  return ((scale == kScales &&
           (Widen<kScales>(built + kScales * run.begin, from + run.begin, run.end - run.begin, colours), true)) ||
          ...);
}

}  // namespace

int ChangedRuns(const uint8_t* now, const uint8_t* before, ColumnRun* runs) {
  int count = 0;
  // At word 0 this start value gives a distance of exactly 2, so the test of count below is what
  // keeps the first run from being joined to runs[-1].
  int lastChanged = -2;
  for (int w = 0; w < pc::kScreenWidth / kRunWord; ++w) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, now + kRunWord * w, sizeof a);
    std::memcpy(&b, before + kRunWord * w, sizeof b);
    if (a == b) continue;
    // With words 3 and 5 changed the distance is 2 and one run covers columns 24 to 48, word 4
    // included; with 3 and 6 a second run starts. Runs therefore begin at least three words apart,
    // which keeps their number within kMaxRuns.
    if (w - lastChanged <= 2 && count > 0) {
      runs[count - 1].end = kRunWord * (w + 1);
    } else {
      runs[count++] = ColumnRun{kRunWord * w, kRunWord * (w + 1)};
    }
    lastChanged = w;
  }
  return count;
}

void RowScaler::Layout(const Rect& place) {
  place_ = place;
  const Rect& r = place_;
  sourceColumn_.resize(static_cast<size_t>(r.w));
  sourceRow_.resize(static_cast<size_t>(r.h));
  rowBuffer_.resize(static_cast<size_t>(r.w));
  columnStart_.assign(pc::kScreenWidth + 1, static_cast<uint16_t>(r.w));
  for (int x = r.w - 1; x >= 0; --x) {
    const int column = media::PictureColumnOf(x, r.w);
    sourceColumn_[static_cast<size_t>(x)] = static_cast<uint16_t>(column);
    columnStart_[static_cast<size_t>(column)] = static_cast<uint16_t>(x);
  }
  for (int y = 0; y < r.h; ++y) sourceRow_[static_cast<size_t>(y)] = static_cast<uint16_t>(media::PictureRowOf(y, r.h));
  wholeScaleX_ = r.w % pc::kScreenWidth == 0 ? r.w / pc::kScreenWidth : 0;
}

Rect RowScaler::ScaleRows(const uint8_t* picture, const uint32_t* colours, Drawable to, int firstRow, int lastRow,
                          bool whole) {
  uint8_t* base = to.pixels;
  const int pitch = to.pitch;
  const Rect r = place_;
  uint32_t* built = rowBuffer_.data();
  const uint16_t* columns = sourceColumn_.data();
  const uint16_t* starts = columnStart_.data();
  ColumnRun runs[kMaxRuns];
  int runCount = 0;
  int left = r.w, right = 0, top = r.h, bottom = 0;
  int builtRow = -1;
  for (int y = 0; y < r.h; ++y) {
    const int row = sourceRow_[static_cast<size_t>(y)];
    // The source rows never decrease with y, so rows before the range are skipped and the first
    // one past it ends the loop.
    if (row < firstRow) continue;
    if (row > lastRow) break;
    // The comparison runs once per picture row. The row is copied into the drawn picture right
    // after it, so a second comparison would find no change and leave the repeated drawable rows
    // stale.
    if (row != builtRow) {
      builtRow = row;
      const uint8_t* from = picture + pc::kScreenWidth * row;
      uint8_t* drawn = drawn_ + pc::kScreenWidth * row;
      if (whole) {
        runs[0] = ColumnRun{0, pc::kScreenWidth};
        runCount = 1;
      } else {
        // Picture bytes are compared, not colours: after a change of `colours` alone only a
        // `whole` call redraws.
        runCount = ChangedRuns(from, drawn, runs);
      }
      for (int i = 0; i < runCount; ++i) {
        const ColumnRun run = runs[i];
        std::memcpy(drawn + run.begin, from + run.begin, static_cast<size_t>(run.end - run.begin));
        if (!WidenWhole<1, 2, 3, 4, 5, 6>(wholeScaleX_, built, from, run, colours)) {
          for (int x = starts[run.begin]; x < starts[run.end]; ++x) built[x] = colours[from[columns[x]]];
        }
      }
      if (runCount > 0) {
        left = std::min(left, static_cast<int>(starts[runs[0].begin]));
        right = std::max(right, static_cast<int>(starts[runs[runCount - 1].end]));
      }
    }
    if (runCount == 0) continue;
    top = std::min(top, y);
    bottom = y + 1;
    // Plain stores: the surface stays in the shared cache, where the display server reads it
    // (streaming stores past the cache measured slower).
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(r.y + y) * pitch) + r.x;
    // Only the runs are copied, since between them the built row may still hold pixels of earlier
    // rows.
    for (int i = 0; i < runCount; ++i) {
      const int x0 = starts[runs[i].begin], x1 = starts[runs[i].end];
      std::memcpy(out + x0, built + x0, static_cast<size_t>(x1 - x0) * 4);
    }
  }
  if (top >= bottom) return Rect{r.x, r.y, 0, 0};
  return Rect{r.x + left, r.y + top, right - left, bottom - top};
}

}  // namespace host::windowparts
