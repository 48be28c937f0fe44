// laplace's figures: one row per relaxation step, written at the key test that follows it. The
// run column counts the runs: 0 is the title's, 1 the first "lance" and so on.
#include "laplace_figures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

#include "figures.h"
#include "loop.h"
#include "lattice.h"

namespace laplace {
namespace {

constexpr const char* kHeader =
    "step [steps],run [0 = title],label [steps],largest_change [cell value],mean_change [cell value],"
    "mean_value [cell value],free_cells [cells]";

// A step exchanges the lattices; a key test with `current` where it was (the drop of the key
// after a run, the drawing tool) writes no row but ends the run.
figures::StepWatch<const uint8_t*> watch{nullptr};
int64_t run = 0;
bool inRun = true;

void WriteRow() {
  if (!watch.Stepped(current)) {
    inRun = false;
    return;
  }
  if (!inRun) {
    inRun = true;
    ++run;
  }
  const Figures f = ComputeFigures();
  figures::Row row;
  // The label shows the counter as it was before the step raised it.
  row.Add(watch.Step())
      .Add(run)
      .Add(int64_t{static_cast<int16_t>(stepCounter - 1)})
      .Add(int64_t{f.largestChange})
      .Add(f.meanChange)
      .Add(f.meanValue)
      .Add(f.freeCells)
      .End();
}

// One row's share of the figures, cells `from` to `to` inclusive. Held cells never change in a
// step (the cell stood in the lattice before it as well), so only the value and the count need
// the free cells picked out. A row's sums fit 16 bits (at most 318 cells of at most 127).
struct RowFigures {
  int largest = 0;
  int64_t change = 0;
  int64_t value = 0;
  int64_t cells = 0;
};

void AddRowPlain(const uint8_t* now, const uint8_t* before, int from, int to, RowFigures& row) {
  uint16_t change = 0;
  uint8_t largest = 0;
  uint16_t value = 0;
  uint16_t cells = 0;
  for (int x = from; x <= to; ++x) {
    const auto d = static_cast<uint8_t>(now[x] > before[x] ? now[x] - before[x] : before[x] - now[x]);
    change = static_cast<uint16_t>(change + d);
    largest = d > largest ? d : largest;
    const uint8_t free = now[x] < kHeldBit ? 1 : 0;
    value = static_cast<uint16_t>(value + (free ? now[x] : 0));
    cells = static_cast<uint16_t>(cells + free);
  }
  row.largest = std::max(row.largest, int{largest});
  row.change += change;
  row.value += value;
  row.cells += cells;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) int64_t Total(__m256i sums) {
  alignas(32) int64_t parts[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(parts), sums);
  return parts[0] + parts[1] + parts[2] + parts[3];
}

// 32 cells at a time: byte differences, their maximum, and the sums taken by sum-of-absolute-
// differences against 0, gathered over all rows. The last 32 cells of a row are taken again with
// the lanes already counted masked out; rows of fewer than 32 cells go the plain way.
__attribute__((target("avx2"))) void AddRowsWide(int left, int right, int top, int bottom, RowFigures& all) {
  if (right - left + 1 < 32) {
    for (int y = top; y <= bottom; ++y) {
      AddRowPlain(current + CellIndex(0, y), next + CellIndex(0, y), left, right, all);
    }
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i allOnes = _mm256_set1_epi8(-1);
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                        22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const int lastStart = right - 31;
  const int fullEnd = left + (right - left + 1) / 32 * 32;  // the whole blocks end before this
  const __m256i lastKeep = _mm256_cmpgt_epi8(lane, _mm256_set1_epi8(static_cast<char>(fullEnd - lastStart - 1)));
  __m256i largest = zero, change = zero, value = zero, cells = zero;
  const auto add = [&](const uint8_t* now, const uint8_t* before, __m256i keep) __attribute__((target("avx2"))) {
    const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before));
    const __m256i d = _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(n, b), _mm256_subs_epu8(b, n)), keep);
    largest = _mm256_max_epu8(largest, d);
    change = _mm256_add_epi64(change, _mm256_sad_epu8(d, zero));
    // Below 128: not negative as a signed byte.
    const __m256i free = _mm256_and_si256(_mm256_cmpgt_epi8(n, allOnes), keep);
    value = _mm256_add_epi64(value, _mm256_sad_epu8(_mm256_and_si256(n, free), zero));
    cells = _mm256_add_epi64(cells, _mm256_sad_epu8(_mm256_and_si256(ones, free), zero));
  };
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* now = current + CellIndex(0, y);
    const uint8_t* before = next + CellIndex(0, y);
    for (int x = left; x < fullEnd; x += 32) add(now + x, before + x, allOnes);
    if (fullEnd <= right) add(now + lastStart, before + lastStart, lastKeep);
  }
  alignas(32) uint8_t lanes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), largest);
  for (const uint8_t l : lanes) all.largest = std::max(all.largest, int{l});
  all.change += Total(change);
  all.value += Total(value);
  all.cells += Total(cells);
}

#else
void AddRowsWide(int left, int right, int top, int bottom, RowFigures& all) {
  for (int y = top; y <= bottom; ++y) {
    AddRowPlain(current + CellIndex(0, y), next + CellIndex(0, y), left, right, all);
  }
}
#endif

}  // namespace

Figures ComputeFigures() {
  const int left = std::max(frame.left + 1, 1);
  const int right = std::min(frame.right - 1, kLatticeWidth - 2);
  const int top = std::max(frame.top + 1, 1);
  const int bottom = std::min(frame.bottom - 1, kLatticeHeight - 2);
  RowFigures all;
  if (wideFigureRows) {
    AddRowsWide(left, right, top, bottom, all);
  } else {
    for (int y = top; y <= bottom; ++y) {
      AddRowPlain(current + CellIndex(0, y), next + CellIndex(0, y), left, right, all);
    }
  }
  const double n = all.cells > 0 ? static_cast<double>(all.cells) : 1.0;
  return {all.largest, static_cast<double>(all.change) / n, static_cast<double>(all.value) / n, all.cells};
}

void RegisterFigures() {
  watch = figures::StepWatch<const uint8_t*>{nullptr};
  run = 0;
  inRun = true;
  figures::Register(kHeader, WriteRow);
}

}  // namespace laplace
