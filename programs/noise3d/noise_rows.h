// noise_rows.h - the noise model's step in the vector types of one unit. No include guard:
// for_each_vector_unit.h includes it once for each unit, inside the unit's namespace; see
// noise_vector.cpp.

using noise3d::kGridLast;

// A group's sixteen streams, kLanes<U64> to a register.
inline constexpr int kStreamRegisters = noise3d::kGroupColumns / kLanes<U64>;

// (r - 0.5) * 128 for r the real in [0, 1) that rt::RandomReal makes of the word's top 32 bits,
// u / 2^32: u is set into the mantissa of 2^52, and 2^52 + 2^31 taken away leaves u - 2^31, which
// 2^-25 scales to the same value. Every step is exact.
inline F64 CentredDraw(U64 word) {
  const U64 magic = U64{} + 0x4330000000000000ULL;
  return ((F64)((word >> 32) | magic) - (0x1p52 + 0x1p31)) * 0x1p-25;
}

inline void AddNoise() {
  const noise3d::ColumnJumps& jumps = noise3d::TheColumnJumps();
  float* const cells = noise3d::field->cells;
  // Group g's streams start at its columns' first draws; a group's start is a group after the last.
  uint64_t starts[noise3d::kGroups][noise3d::kGroupColumns];
  uint64_t groupStart = rt::randomState;
  for (int g = 0; g < noise3d::kGroups; ++g) {
    starts[g][0] = groupStart;
    groupStart = rt::JumpAhead(jumps.group, groupStart);
  }
  for (int c = 1; c < noise3d::kGroupColumns; ++c) {
    for (int g = 0; g < noise3d::kGroups; ++g) starts[g][c] = rt::JumpAhead(jumps.column, starts[g][c - 1]);
  }
  for (int g = 0; g < noise3d::kGroups; ++g) {
    const int x0 = 1 + noise3d::kGroupColumns * g;
    U64 states[kStreamRegisters];
    std::memcpy(states, starts[g], sizeof states);
    for (int y = 1; y < kGridLast; ++y) {
      float* row = cells + kLatticeSide * y + x0;
      for (int r = 0; r < kStreamRegisters; r += 2) {
        rt::AdvanceRandomStates(states[r]);
        rt::AdvanceRandomStates(states[r + 1]);
        const F32 before = Load<F32>(row + r * kLanes<U64>);
        const F64 low = CentredDraw(states[r] * rt::kRandomMultiplier) + WidenHalf<0>(before);
        const F64 high = CentredDraw(states[r + 1] * rt::kRandomMultiplier) + WidenHalf<1>(before);
        F32 after = NarrowPair(low, high);
        if (g == noise3d::kGroups - 1) {
          // The last group's last columns lie past the interior: the edge and the next row's edge.
          for (int j = 0; j < kLanes<F32>; ++j) {
            if (x0 + r * kLanes<U64> + j >= kGridLast) after[j] = before[j];
          }
        }
        Store(row + r * kLanes<U64>, after);
      }
    }
    if (g == noise3d::kGroups - 1) {
      // After the last interior column's last draw.
      const int lastColumn = kGridLast - 1 - x0;
      uint64_t ends[noise3d::kGroupColumns];
      std::memcpy(ends, states, sizeof ends);
      rt::randomState = ends[lastColumn];
    }
  }
}

// The rows of the field in 8-byte reals, each widened once into a ring of four, two rows before
// it is read (so that loads straddling its stores find them written).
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

inline void Smooth() {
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

inline void Accumulate() {
  const float* f = noise3d::field->cells;
  float* a = noise3d::average->cells;
  const double count = noise3d::averageCount;
  const double divisor = count + 1.0;
  for (int i = 0; i < kLatticeCells; i += kLanes<F32>) {
    const F32 fv = Load<F32>(f + i);
    const F32 av = Load<F32>(a + i);
    const F64 low = (count * WidenHalf<0>(av) + WidenHalf<0>(fv)) / divisor;
    const F64 high = (count * WidenHalf<1>(av) + WidenHalf<1>(fv)) / divisor;
    Store(a + i, NarrowPair(low, high));
  }
}

inline constexpr noise3d::NoiseKernels kNoiseKernels{AddNoise, Smooth, Accumulate};
