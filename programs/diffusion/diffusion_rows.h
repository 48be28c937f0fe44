// diffusion_rows.h - the diffusion steps' row loops in the vector types of one unit. No include
// guard: for_each_vector_unit.h includes it once for each unit, inside the unit's namespace; see
// diffusion_vector.cpp. A byte row is 64 / kVectorBytes vectors, a real row 16 / (lanes of F32).

using diffusion::kBorder;
using diffusion::kFeedMask;

inline constexpr int kBytesPerVector = kVectorBytes;

// Held cells (and the border columns) keep their byte.
inline U8 KeepHeld(U8 self, U8 border, U8 relaxed) { return (I8)(self | border) < 0 ? self : relaxed; }

// kOffset < 0: the draws; otherwise the fixed offset.
template <int kOffset>
inline void StepFedBytes(uint8_t* __restrict current, const uint8_t* __restrict previous,
                         const uint8_t* __restrict draws) {
  const U8 mask = U8{} + kFeedMask;
  U8 r0 = U8{} + static_cast<uint8_t>(kOffset & 1);
  U8 r1 = U8{} + static_cast<uint8_t>((kOffset >> 1) & 1);
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = 0; x < kLatticeSide; x += kBytesPerVector) {
      const int i = kLatticeSide * y + x;
      const U8 self = Load<U8>(previous + i);
      const U8 p = (Load<U8>(previous + i - 1) & mask) + (Load<U8>(previous + i + 1) & mask);
      const U8 q = (Load<U8>(previous + i - kLatticeSide) & mask) + (Load<U8>(previous + i + kLatticeSide) & mask);
      if constexpr (kOffset < 0) {
        const U8 d = Load<U8>(draws + i);
        r0 = d & 1;
        r1 = (d >> 1) & 1;
      }
      Store(current + i, KeepHeld(self, Load<U8>(kBorder.bytes + x), QuarterOfSum(p, q, r0, r1)));
    }
  }
}

inline void FedBytesWithDraws(uint8_t* current, const uint8_t* previous, const uint8_t* draws) {
  StepFedBytes<-1>(current, previous, draws);
}

inline void FedBytesWithOffset(uint8_t* current, const uint8_t* previous, uint8_t offset) {
  if (offset == 2) {
    StepFedBytes<2>(current, previous, nullptr);
  } else {
    StepFedBytes<0>(current, previous, nullptr);
  }
}

// (a + b + c + d) div 4 + 1 in bytes: with h1 = (a + b) div 2 and h2 = (c + d) div 2, the sum's
// quarter is (h1 + h2 + l) div 2, l 1 where both halvings dropped a bit.
inline void MeanPlusOne(uint8_t* __restrict current, const uint8_t* __restrict previous) {
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = 0; x < kLatticeSide; x += kBytesPerVector) {
      const int i = kLatticeSide * y + x;
      const U8 self = Load<U8>(previous + i);
      const U8 a = Load<U8>(previous + i - kLatticeSide);
      const U8 b = Load<U8>(previous + i + kLatticeSide);
      const U8 c = Load<U8>(previous + i - 1);
      const U8 d = Load<U8>(previous + i + 1);
      const U8 l1 = (a ^ b) & 1;
      const U8 l2 = (c ^ d) & 1;
      const U8 h1 = AverageUp(a, b) - l1;
      const U8 h2 = AverageUp(c, d) - l2;
      const U8 quarter = AverageUp(h1, h2) - ((h1 ^ h2) & ((l1 & l2) ^ 1));
      Store(current + i, KeepHeld(self, Load<U8>(kBorder.bytes + x), quarter + 1));
    }
  }
}

// What a real feeds its neighbours: itself, less 128 where it is held.
inline F32 Contribution(F32 v) { return v - (v >= 128.0f ? F32{} + 128.0f : F32{}); }

inline void StepReals(float* __restrict current, const float* __restrict previous) {
  constexpr int kStep = kLanes<F32>;
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    for (int x = 0; x < kLatticeSide; x += kStep) {
      const int i = kLatticeSide * y + x;
      const F32 self = Load<F32>(previous + i);
      // Rounded after each neighbour, in the plain step's order.
      F32 sum = Contribution(Load<F32>(previous + i - kLatticeSide));
      sum += Contribution(Load<F32>(previous + i + kLatticeSide));
      sum += Contribution(Load<F32>(previous + i - 1));
      sum += Contribution(Load<F32>(previous + i + 1));
      const I32 keep = (self > 127.0f) | Load<I32>(kBorder.lanes + x);
      Store(current + i, keep ? self : sum / 4.0f);
    }
  }
}

// In 8-byte reals, half a vector of cells at a time.
inline void UpdateMean(float* __restrict mean, const uint8_t* __restrict bytes, double a, double b) {
  for (int i = 0; i < kLatticeCells; i += kLanes<F32>) {
    const F32 m = Load<F32>(mean + i);
    const I32 v = LoadWidenedToI32(bytes + i);
    const F64 low = a * WidenHalf<0>(m) + b * WidenHalf<0>(v);
    const F64 high = a * WidenHalf<1>(m) + b * WidenHalf<1>(v);
    Store(mean + i, NarrowPair(low, high));
  }
}

// ---- The figures' sums, in the order diffusion_kernels.h sets -------------------------------------

inline constexpr int kSumParts = diffusion::kSumLanes / kLanes<F32>;  // vectors to the sixteen lanes

// The sixteen 8-byte totals added up from lane 0.
inline double AddUpTotals(const F64 (&totals)[2 * kSumParts]) {
  double sum = 0.0;
  for (const F64& part : totals) {
    for (int j = 0; j < kLanes<F64>; ++j) sum += part[j];
  }
  return sum;
}

// A row's lanes into the totals.
inline void AddRowToTotals(const F32 (&row)[kSumParts], F64 (&totals)[2 * kSumParts]) {
  for (int p = 0; p < kSumParts; ++p) {
    totals[2 * p] += WidenHalf<0>(row[p]);
    totals[2 * p + 1] += WidenHalf<1>(row[p]);
  }
}

inline void ErrorSums(const uint8_t* bytes, const float* real, double& sum, double& squares) {
  F64 sums[2 * kSumParts] = {};
  F64 squareSums[2 * kSumParts] = {};
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    F32 rowSum[kSumParts] = {};
    F32 rowSquares[kSumParts] = {};
    for (int x0 = 0; x0 < kLatticeSide; x0 += diffusion::kSumLanes) {
      for (int p = 0; p < kSumParts; ++p) {
        const int i = kLatticeSide * y + x0 + p * kLanes<F32>;
        const F32 e = __builtin_convertvector(LoadWidenedToI32(bytes + i), F32) - Load<F32>(real + i);
        rowSum[p] += e;
        rowSquares[p] += e * e;
      }
    }
    AddRowToTotals(rowSum, sums);
    AddRowToTotals(rowSquares, squareSums);
  }
  sum = AddUpTotals(sums);
  squares = AddUpTotals(squareSums);
}

inline void RealSum(const float* real, double& sum) {
  F64 sums[2 * kSumParts] = {};
  for (int y = kFirstInterior; y <= kLastInterior; ++y) {
    F32 rowSum[kSumParts] = {};
    for (int x0 = 0; x0 < kLatticeSide; x0 += diffusion::kSumLanes) {
      for (int p = 0; p < kSumParts; ++p) rowSum[p] += Load<F32>(real + kLatticeSide * y + x0 + p * kLanes<F32>);
    }
    AddRowToTotals(rowSum, sums);
  }
  sum = AddUpTotals(sums);
}

inline constexpr diffusion::DiffusionKernels kDiffusionKernels{
    FedBytesWithDraws, FedBytesWithOffset, MeanPlusOne, StepReals, UpdateMean, ErrorSums, RealSum};
