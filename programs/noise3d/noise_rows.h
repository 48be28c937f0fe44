// noise_rows.h - the noise model's step in the vector types of one unit. No include guard:
// for_each_vector_unit.h includes it once for each unit, inside the unit's namespace; see
// noise_vector.cpp.

using noise3d::kGridLast;

// (r - 0.5) * 128 + cell for r the real in [0, 1) of the 32 bits u in each lane, u / 2^32: u is
// set into the mantissa of 2^52, and 2^52 + 2^31 taken away leaves u - 2^31, which 2^-25 scales to
// (r - 0.5) * 128. Every step is exact but the sum, rounded once as in the plain loop.
inline F64 WithCentredDraw(U64 u, F64 cell) {
  const U64 magic = U64{} + 0x4330000000000000ULL;
  return MultiplyAdd((F64)(u | magic) - (0x1p52 + 0x1p31), F64{} + 0x1p-25, cell);
}

using Groups = DrawGroups<U64>;
inline constexpr int kRegisters = static_cast<int>(Groups::kRegisters);

// Each row's chunks as noise_kernels.h lays them out: reals 0 .. 7 of a chunk are the words' high
// halves, 8 .. 15 their low halves, so vector j of 8-byte reals takes register j % kRegisters.
inline void AddNoise() {
  float* const cells = noise3d::field->cells;
  Groups draws;
  for (int y = 1; y < kGridLast; ++y) {
    for (int c = 0; c < noise3d::kRowChunks; ++c) {
      const int x0 = 1 + noise3d::kChunkReals * c;
      float* at = cells + kLatticeSide * y + x0;
      Groups::Group words;
      draws.TakeBlock(words);
      const auto noisy = [&](int j, F64 cell) __attribute__((always_inline)) {
        const U64 w = words[j % kRegisters];
        return WithCentredDraw(j < kRegisters ? w >> 32 : w & 0xFFFFFFFFu, cell);
      };
      // The last chunk's last cells lie past the interior: the edge and the next row's edge.
      const bool last = c == noise3d::kRowChunks - 1;
      if constexpr (kLanes<F64> >= 4) {
        // A vector of 8-byte lanes at a time, widened as read and narrowed as stored: no moves
        // between halves of registers.
        for (int j = 0; j < 2 * kRegisters; ++j) {
          const F64 before = LoadWidenedReals(at + j * kLanes<F64>);
          F64 after = noisy(j, before);
          if (last) {
            const I64 x = LaneNumbers<I64>() + (x0 + j * kLanes<F64>);
            after = x < kGridLast ? after : before;
          }
          StoreNarrowedReals(at + j * kLanes<F64>, after);
        }
      } else {
        for (int m = 0; m < kRegisters; ++m) {
          const F32 before = Load<F32>(at + m * kLanes<F32>);
          F32 after = NarrowPair(noisy(2 * m, WidenHalf<0>(before)), noisy(2 * m + 1, WidenHalf<1>(before)));
          if (last) {
            const I32 x = LaneNumbers<I32>() + (x0 + m * kLanes<F32>);
            after = x < kGridLast ? after : before;
          }
          Store(at + m * kLanes<F32>, after);
        }
      }
    }
  }
  draws.Save();
}

// For units of two 8-byte lanes, which gain nothing from the strips (SmoothDownStrips): the rows of
// the field in 8-byte reals, each widened once into a ring of four, two rows before it is read (so
// that loads straddling its stores find them written).
inline constexpr int kRingRows = 4;
struct WideRows {
  alignas(64) double cells[kRingRows][kLatticeSide];
  const double* Row(int y) const { return cells[y % kRingRows]; }
};

inline void WidenRow(const float* from, double* to) {
  for (int x = 0; x < kLatticeSide; x += kLanes<F32>) {
    const F32 v = Load<F32>(from + x);
    Store(to + x, WidenHalf<0>(v));
    Store(to + x + kLanes<F64>, WidenHalf<1>(v));
  }
}

// The eight neighbours of cells x .. x + kLanes<F64> - 1 of a row, summed in the plain loop's
// order (rows y + 1 and y - 1 first, then y's, then the diagonals), then an eighth of it.
inline F64 SmoothLanes(const double* prior, const double* row, const double* following, int x) {
  F64 sum = Load<F64>(following + x);
  sum += Load<F64>(prior + x);
  sum += Load<F64>(row + x + 1);
  sum += Load<F64>(row + x - 1);
  sum += Load<F64>(following + x + 1);
  sum += Load<F64>(prior + x + 1);
  sum += Load<F64>(following + x - 1);
  sum += Load<F64>(prior + x - 1);
  return sum * 0.125;
}

inline void SmoothAlongRows() {
  const float* f = noise3d::field->cells;
  float* s = noise3d::scratch->cells;
  WideRows wide;
  for (int y = 0; y < 3; ++y) WidenRow(f + kLatticeSide * y, wide.cells[y]);
  constexpr int kStep = kLanes<F32>;
  constexpr int kLast = kGridLast - kStep;  // the last vector overlaps the one before: s is not read
  for (int y = 1; y < kGridLast; ++y) {
    if (y + 2 < kLatticeSide) WidenRow(f + kLatticeSide * (y + 2), wide.cells[(y + 2) % kRingRows]);
    const double* prior = wide.Row(y - 1);
    const double* row = wide.Row(y);
    const double* following = wide.Row(y + 1);
    float* out = s + kLatticeSide * y;
    for (int x = 1;; x += kStep) {
      if (x > kLast) x = kLast;
      Store(out + x,
            NarrowPair(SmoothLanes(prior, row, following, x), SmoothLanes(prior, row, following, x + kStep / 2)));
      if (x == kLast) break;
    }
  }
}

// Down strips of kLanes<F64> columns from x = 1 (the last strip overlapping the one before: s is
// not read), each row of a strip widened once as it enters and held while it is the next row, the
// row and the row before. Each cell's eight neighbours are summed in the plain loop's order (rows
// y + 1 and y - 1 first, then y's, then the diagonals), then an eighth of it; every other sum on
// the multiplying pipes, a + 1 * b rounding as a + b, since the adding ones bound the step.
inline void SmoothDownStrips() {
  const float* f = noise3d::field->cells;
  float* s = noise3d::scratch->cells;
  constexpr int kStrip = kLanes<F64>;
  constexpr int kLast = kGridLast - kStrip;
  const F64 one = F64{} + 1.0;
  for (int x = 1;; x += kStrip) {
    if (x > kLast) x = kLast;
    const float* column = f + x;
    F64 left0 = LoadWidenedReals(column - 1);
    F64 middle0 = LoadWidenedReals(column);
    F64 right0 = LoadWidenedReals(column + 1);
    F64 left1 = LoadWidenedReals(column + kLatticeSide - 1);
    F64 middle1 = LoadWidenedReals(column + kLatticeSide);
    F64 right1 = LoadWidenedReals(column + kLatticeSide + 1);
    for (int y = 1; y < kGridLast; ++y) {
      const float* next = column + kLatticeSide * (y + 1);
      const F64 left2 = Held(LoadWidenedReals(next - 1));
      const F64 middle2 = Held(LoadWidenedReals(next));
      const F64 right2 = Held(LoadWidenedReals(next + 1));
      F64 sum = middle2 + middle0;
      sum = MultiplyAdd(right1, one, sum);
      sum += left1;
      sum = MultiplyAdd(right2, one, sum);
      sum += right0;
      sum = MultiplyAdd(left2, one, sum);
      sum += left0;
      StoreNarrowedReals(s + kLatticeSide * y + x, sum * 0.125);
      left0 = left1, middle0 = middle1, right0 = right1;
      left1 = left2, middle1 = middle2, right1 = right2;
    }
    if (x == kLast) break;
  }
}

inline void Smooth() {
  if constexpr (kLanes<F64> >= 4) {
    SmoothDownStrips();
  } else {
    SmoothAlongRows();
  }
}

// n / d rounded as a division rounds it, for d a whole number 1 .. 2^24 + 1 and y = 1 / d rounded,
// with fused multiply-adds. With q = n y rounded, |q - n/d| <= 2 ulp(n/d), and the residual n - d q,
// a multiple of the smaller ulp of q and n/d of at most 4 d of them, is exact. q + (n - d q) y,
// rounded once, then lies within 2^-52 ulp(n/d) of n/d, and a midpoint between 8-byte reals at
// least ulp(n/d) / 2d from it (n - d m is a nonzero multiple of ulp(n/d) / 2: n is a multiple of its
// own ulp, and n/d is never a midpoint, which would take 54 + log2 d bits of n), so both round
// alike. The sum is made negated and negated back so that n = -0 gives -0 (its residual is +0).
inline F64 DivideByWhole(F64 n, F64 d, F64 y) {
  const F64 negatedQ = n * -y;
  const F64 r = MultiplyAdd(negatedQ, d, n);
  return -MultiplyAdd(-r, y, negatedQ);
}

inline void Accumulate() {
  const float* f = noise3d::field->cells;
  float* a = noise3d::average->cells;
  const double count = noise3d::averageCount;
  const F64 counts = F64{} + count;
  const double divisor = count + 1.0;
  const F64 divisors = F64{} + divisor;
  const F64 reciprocals = F64{} + 1.0 / divisor;
  // count a is exact (24 bits times 24), so one rounding of count a + f is the plain loop's.
  if constexpr (kMultiplyAddIsFused) {
    // The reals widened as they are read and narrowed as they are stored, a vector of 8-byte lanes
    // at a time: no moves between halves of registers.
    for (int i = 0; i < kLatticeCells; i += kLanes<F64>) {
      const F64 n = MultiplyAdd(counts, LoadWidenedReals(a + i), LoadWidenedReals(f + i));
      StoreNarrowedReals(a + i, DivideByWhole(n, divisors, reciprocals));
    }
  } else {
    // Units of two 8-byte lanes: four reals read and stored at once, the halves divided.
    for (int i = 0; i < kLatticeCells; i += kLanes<F32>) {
      const F32 fv = Load<F32>(f + i);
      const F32 av = Load<F32>(a + i);
      const F64 low = MultiplyAdd(counts, WidenHalf<0>(av), WidenHalf<0>(fv)) / divisors;
      const F64 high = MultiplyAdd(counts, WidenHalf<1>(av), WidenHalf<1>(fv)) / divisors;
      Store(a + i, NarrowPair(low, high));
    }
  }
}

inline constexpr noise3d::NoiseKernels kNoiseKernels{AddNoise, Smooth, Accumulate};
