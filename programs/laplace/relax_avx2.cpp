// laplace's AVX2 relaxation kernel: the same step as the plain one, with the same draws in the
// same order, several cells and several draws at a time. The generator is jumped ahead
// (rt::MakeRandomJump) so that eight streams of it, each kChunk draws long, run side by side in two
// AVX2 registers; their draws are then spread over the row's free cells, and each row is relaxed
// 32 cells at once in bytes. Each function is compiled for AVX2 on its own, so the program still
// runs on any x86-64; the kernel is used only where the processor has AVX2 (CpuHasWideKernels).
// The lattice tests run every case on both kernels.
#include <cstring>

#include "lattice.h"
#include "relax_kernels.h"
#include "runtime.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace laplace {

namespace {

// Eight streams of kChunk draws make one block of draws.
constexpr int kLanes = 8;
constexpr int kChunk = 128;
constexpr int kBlock = kLanes * kChunk;
constexpr uint64_t kOutputMultiplier = rt::kRandomMultiplier;

// Draws for the whole interior, lane j of a block writing its kChunk draws at j * kChunk; the
// last block may run past `count` (the buffer has room for it).
alignas(32) uint8_t draws[kLatticeBytes + kBlock];
alignas(32) uint8_t rowDraws[kLatticeWidth + 32];
int16_t freeInRow[kLatticeHeight];

// rt::NextRandomState in four lanes.
__attribute__((target("avx2"))) inline __m256i NextState(__m256i x) {
  x = _mm256_xor_si256(x, _mm256_srli_epi64(x, rt::kRandomShiftA));
  x = _mm256_xor_si256(x, _mm256_slli_epi64(x, rt::kRandomShiftB));
  return _mm256_xor_si256(x, _mm256_srli_epi64(x, rt::kRandomShiftC));
}

// Random(4) is bits 62 and 63 of x * kOutputMultiplier, which lie in the upper 32-bit word:
// hi(lo(x) * lo(K)) + lo(x) * hi(K) + hi(x) * lo(K), all modulo 2^32. Returned in place, the rest
// of each 64-bit lane cleared.
__attribute__((target("avx2"))) inline __m256i Draw(__m256i x, __m256i low, __m256i crossed, __m256i top) {
  const __m256i p0 = _mm256_mul_epu32(x, low);
  const __m256i m = _mm256_mullo_epi32(x, crossed);  // words: lo(x) * hi(K), hi(x) * lo(K)
  const __m256i upper = _mm256_add_epi32(_mm256_add_epi32(p0, m), _mm256_slli_epi64(m, 32));
  return _mm256_and_si256(upper, top);
}

// draws[0 .. count) := the next `count` values of rt::Random(4); rt::randomState ends as after
// them. The draws for a block come from eight streams, stream j starting kChunk * j draws on.
__attribute__((target("avx2"))) void FillDraws(int count) {
  static const rt::RandomJump jump = rt::MakeRandomJump(kChunk);
  const __m256i low = _mm256_set1_epi64x(static_cast<int64_t>(kOutputMultiplier & 0xFFFFFFFFu));
  const __m256i crossed =
      _mm256_set1_epi64x(static_cast<int64_t>((kOutputMultiplier << 32) | (kOutputMultiplier >> 32)));
  const __m256i top = _mm256_set1_epi64x(static_cast<int64_t>(uint64_t{3} << 62));
  alignas(32) uint64_t start[kLanes];
  alignas(32) uint64_t coming[kLanes];
  start[0] = rt::randomState;
  for (int j = 1; j < kLanes; ++j) start[j] = rt::JumpAhead(jump, start[j - 1]);
  for (int base = 0; base < count; base += kBlock) {
    __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(start));
    __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(start + 4));
    uint8_t* out = draws + base;
    coming[0] = rt::JumpAhead(jump, start[kLanes - 1]);
    for (int t = 0; t < kChunk; t += 8) {
      // The next block's streams, one jump per pass: scalar work beside the vector work.
      const int j = t / 8 + 1;
      if (j < kLanes) coming[j] = rt::JumpAhead(jump, coming[j - 1]);
      // Each step's two bits enter at the top byte; eight steps later the first is at the bottom.
      __m256i packedA = _mm256_setzero_si256();
      __m256i packedB = _mm256_setzero_si256();
      for (int u = 0; u < 8; ++u) {
        a = NextState(a);
        b = NextState(b);
        packedA = _mm256_or_si256(_mm256_srli_epi64(packedA, 8), Draw(a, low, crossed, top));
        packedB = _mm256_or_si256(_mm256_srli_epi64(packedB, 8), Draw(b, low, crossed, top));
      }
      alignas(32) uint64_t packed[kLanes];
      _mm256_store_si256(reinterpret_cast<__m256i*>(packed), _mm256_srli_epi16(packedA, 6));
      _mm256_store_si256(reinterpret_cast<__m256i*>(packed + 4), _mm256_srli_epi16(packedB, 6));
      for (int k = 0; k < kLanes; ++k) std::memcpy(out + k * kChunk + t, &packed[k], 8);
    }
    const int remaining = count - base;
    if (remaining < kBlock) {
      // The stream that holds the last draw, taken to exactly after it.
      uint64_t state = start[remaining / kChunk];
      for (int k = 0; k < remaining % kChunk; ++k) state = rt::NextRandomState(state);
      rt::randomState = state;
      return;
    }
    std::memcpy(start, coming, sizeof start);
  }
  rt::randomState = start[0];
}

__attribute__((target("avx2,popcnt"))) int CountFree(const uint8_t* c, int width) {
  int held = 0;
  int i = 0;
  for (; i + 32 <= width; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i));
    held += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(v)));
  }
  if (i < width && width >= 32) {
    // The last 32 cells again, less those already counted.
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + width - 32));
    const unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(v)) >> (32 - (width - i));
    held += __builtin_popcount(bits);
    i = width;
  }
  for (; i < width; ++i) held += c[i] >> 7;
  return width - held;
}

__attribute__((target("avx2"))) inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Cells i .. i + 31 of a row: n[i] from the four neighbours of c[i] and the draw r[i], held cells
// copied. All in bytes: with p = w + e and q = n + s (each at most 254) and r = 2 r1 + r0,
// (p + q + r) div 4 = ((p + q + r0) div 2 + r1) div 2, and each halving is a rounding-up average
// less a correction for the dropped bit.
__attribute__((target("avx2"))) inline void Relax32(const uint8_t* c, uint8_t* n, const uint8_t* r, int i) {
  const __m256i mask = _mm256_set1_epi8(static_cast<char>(kValueMask));
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i self = Load(c + i);
  const __m256i p = _mm256_add_epi8(_mm256_and_si256(Load(c + i - 1), mask), _mm256_and_si256(Load(c + i + 1), mask));
  const __m256i q = _mm256_add_epi8(_mm256_and_si256(Load(c + i - kLatticeWidth), mask),
                                    _mm256_and_si256(Load(c + i + kLatticeWidth), mask));
  const __m256i d = Load(r + i);
  // (p + q + r0) div 2: the average rounds up; take 1 back where p + q is odd and r0 is 0.
  const __m256i odd = _mm256_and_si256(_mm256_andnot_si256(d, _mm256_xor_si256(p, q)), one);
  const __m256i h = _mm256_sub_epi8(_mm256_avg_epu8(p, q), odd);
  // (h + r1) div 2 likewise.
  const __m256i r1 = _mm256_and_si256(_mm256_srli_epi16(d, 1), one);
  const __m256i relaxed = _mm256_sub_epi8(_mm256_avg_epu8(h, r1), _mm256_and_si256(_mm256_xor_si256(h, r1), one));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(n + i), _mm256_blendv_epi8(relaxed, self, self));
}

// One row of the interior, c and n at its first cell, r[i] the draw of cell i.
__attribute__((target("avx2"))) void RelaxRow(const uint8_t* c, uint8_t* n, const uint8_t* r, int width) {
  int i = 0;
  for (; i + 32 <= width; i += 32) Relax32(c, n, r, i);
  if (i < width && width >= 32) {
    // The last 32 cells again: `next` is not read, so cells done twice come out the same.
    Relax32(c, n, r, width - 32);
    return;
  }
  RelaxCells(c + i, n + i, r + i, width - i);
}

// For each pattern of held cells among eight (bit j: cell j held), where each cell finds its
// draw among the row's next draws: the free cells take them in order, held cells take none.
struct SpreadTable {
  alignas(16) uint8_t index[256][16];
};

constexpr SpreadTable MakeSpreadTable() {
  SpreadTable table{};
  for (int held = 0; held < 256; ++held) {
    int next = 0;
    for (int j = 0; j < 16; ++j) {
      const bool free = j < 8 && !(held & (1 << j));
      table.index[held][j] = free ? static_cast<uint8_t>(next++) : 0x80;  // 0x80: a zero byte
    }
  }
  return table;
}

constexpr SpreadTable kSpread = MakeSpreadTable();

// out[i] := the draw of cell i of a row whose free cells take the draws r[0], r[1], ... in turn.
__attribute__((target("avx2,popcnt"))) void SpreadDraws(const uint8_t* c, const uint8_t* r, uint8_t* out, int width) {
  int used = 0;
  int i = 0;
  for (; i + 16 <= width; i += 16) {
    const unsigned held =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i))));
    for (int half = 0; half < 2; ++half) {
      const unsigned pattern = (held >> (8 * half)) & 0xFF;
      const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + used));
      const __m128i index = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread.index[pattern]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i + 8 * half), _mm_shuffle_epi8(source, index));
      used += 8 - __builtin_popcount(pattern);
    }
  }
  for (; i < width; ++i) {
    out[i] = r[used];
    used += c[i] < kHeldBit;
  }
}

}  // namespace

void RelaxInteriorWide(int x0, int x1, int y0, int y1) {
  const int width = x1 - x0 + 1;
  int count = 0;
  for (int y = y0; y <= y1; ++y) {
    freeInRow[y] = static_cast<int16_t>(CountFree(current + CellIndex(x0, y), width));
    count += freeInRow[y];
  }
  FillDraws(count);
  int k = 0;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* c = current + CellIndex(x0, y);
    const uint8_t* r = draws + k;
    if (freeInRow[y] != width) {
      SpreadDraws(c, r, rowDraws, width);
      r = rowDraws;
    }
    RelaxRow(c, next + CellIndex(x0, y), r, width);
    k += freeInRow[y];
  }
}

bool CpuHasWideKernels() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"); }

}  // namespace laplace

#else

namespace laplace {

bool CpuHasWideKernels() { return false; }
// Never called: without the kernel wideKernels stays false.
void RelaxInteriorWide(int, int, int, int) {}

}  // namespace laplace

#endif
