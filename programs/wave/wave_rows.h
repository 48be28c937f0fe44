// wave_rows.h - the wave tank's update methods in the vector types of one unit, 16-bit lanes. No
// include guard: for_each_vector_unit.h includes it once for each unit, inside the unit's
// namespace; see wave_vector.cpp.

using wave::Cell;
using wave::kLineCells;
using wave::tank;

// x div 2^kShift, truncating towards zero: a floor shift of x plus 2^kShift - 1 where x is
// negative. The count is a constant: WebAssembly's compiler shifts lane by lane by a count it only
// knows at run time.
template <int kShift>
inline I16 DivideByPowerOfTwo(I16 x) {
  return (x + ((x >> 15) & static_cast<int16_t>((1 << kShift) - 1))) >> kShift;
}
// x div 2 likewise: the sign bit is the one to add.
inline I16 Halve(I16 x) { return (x - (x >> 15)) >> 1; }

// Stored bytes saturate to -128 .. 127, which is wave320's clamp; wave100's is applied here.
inline constexpr bool kStoreClamps = sizeof(Cell) == 1 && wave::kLowClamp == -128 && wave::kHighClamp == 127;
inline I16 Clamped(I16 t) {
  if constexpr (kStoreClamps) return t;
  const I16 low = t < wave::kLowClamp ? I16{} + static_cast<int16_t>(wave::kLowClamp) : t;
  return low > wave::kHighClamp ? I16{} + static_cast<int16_t>(wave::kHighClamp) : low;
}

// Where the cells are bytes, every line is widened to 16-bit lanes once, into a ring of lines
// (with the two border cells of each), and the neighbours are read from there; 16-bit cells are
// read where they are. A line is widened two lines before it is read, so that its stores have
// left the store buffer before loads that straddle them come.
inline constexpr bool kWidenLines = sizeof(Cell) == 1;
using LineLane = int16_t;
inline constexpr int kRingLines = 4;
struct WideLines {
  alignas(64) LineLane lanes[kRingLines][wave::kMinorCount + kLanes<I16>];
  const LineLane* Line(int major) const { return lanes[major % kRingLines] + 1; }
};

inline void WidenLine(const Cell* from, LineLane* to) {
  constexpr int kStep = kLanes<I16>;
  int j = 0;
  for (; j + kStep <= wave::kMinorCount; j += kStep) Store(to + j, LoadWidened(from + j));
  for (; j < wave::kMinorCount; ++j) to[j] = from[j];
}

// Cells k .. k + kLanes<I16> - 1 of a line: above, here and below point at cell 0 of their lines
// (as cells or as widened lanes), out at cell 0 of the line being written, whose old values are
// the level before.
template <int kNeighbours, bool kRandom, int kShift, class Line>
inline I16 NextLevel(const Line* __restrict above, const Line* __restrict here, const Line* __restrict below,
                     const Cell* __restrict out, const wave::LineDraws<uint8_t>& draws, int k) {
  constexpr int16_t n = kNeighbours / 2;  // twice the mean of the neighbours
  constexpr int16_t kLowN = n - 1;
  constexpr int kLogN = n == 2 ? 1 : 2;
  I16 s = LoadWidened(above + k) + LoadWidened(below + k) + LoadWidened(here + k - 1) + LoadWidened(here + k + 1);
  if constexpr (kNeighbours == 8) {
    s += LoadWidened(above + k - 1) + LoadWidened(above + k + 1) + LoadWidened(below + k - 1) +
         LoadWidened(below + k + 1);
  }
  const I16 p = LoadWidened(out + k);
  I16 t;
  I16 d;
  if constexpr (kRandom) {
    // As the plain step: both offsets take the sign of s (down is all ones where s <= 0).
    const I16 down = s <= 0;
    const I16 r1 = LoadWidened(draws.r1 + k);
    const I16 r2 = LoadWidened(draws.r2 + k);
    t = ((s + (r1 ^ (down & kLowN))) >> kLogN) - p;
    d = DivideByPowerOfTwo<kShift>(t + ((r2 ^ down) - down));
  } else {
    t = (n == 2 ? Halve(s) : DivideByPowerOfTwo<kLogN>(s)) - p;
    d = DivideByPowerOfTwo<kShift>(t);
  }
  return Clamped(t - d);
}

// One line into `out`; the last vector of the line overlaps the one before it, so it is worked
// out before any cell of the line is written, and it too reads only the level before.
template <int kNeighbours, bool kRandom, int kShift, class Line>
inline void AdvanceLine(const Line* above, const Line* here, const Line* below, Cell* out,
                        const wave::LineDraws<uint8_t>& draws) {
  constexpr int kStep = kLanes<I16>;
  static_assert(kLineCells >= kStep);
  constexpr int kLast = kLineCells - kStep;
  const I16 last = NextLevel<kNeighbours, kRandom, kShift>(above, here, below, out, draws, kLast);
  for (int k = 0; k < kLast; k += kStep) {
    StoreNarrowed(out + k, NextLevel<kNeighbours, kRandom, kShift>(above, here, below, out, draws, k));
  }
  StoreNarrowed(out + kLast, last);
}

template <int kNeighbours, bool kRandom, int kShift>
inline void AdvanceLines(wave::StepDraws* draws) {
  const Cell* const cells = tank.current->cells;
  Cell* const next = tank.previous->cells;
  // The draws of a line are made a line ahead too, into the other of two sets.
  wave::LineDraws<uint8_t> lineDraws[2];
  if constexpr (kRandom) draws->Fill(lineDraws[1]);
  [[maybe_unused]] WideLines wide;
  if constexpr (kWidenLines) {
    for (int major = 0; major < 3; ++major) WidenLine(cells + major * wave::kMinorCount, wide.lanes[major]);
  }
  for (int major = 1; major < wave::kMajorCount - 1; ++major) {
    // Cell k of the line is element k + 1: the first and last cells of a line are border.
    const Cell* line = cells + major * wave::kMinorCount;
    Cell* out = next + major * wave::kMinorCount + 1;
    if constexpr (kRandom) {
      if (major + 1 < wave::kMajorCount - 1) draws->Fill(lineDraws[(major + 1) & 1]);
    }
    if constexpr (kWidenLines) {
      if (major + 2 < wave::kMajorCount) {
        WidenLine(line + 2 * wave::kMinorCount, wide.lanes[(major + 2) % kRingLines]);
      }
      AdvanceLine<kNeighbours, kRandom, kShift>(wide.Line(major - 1), wide.Line(major), wide.Line(major + 1), out,
                                                lineDraws[major & 1]);
    } else {
      AdvanceLine<kNeighbours, kRandom, kShift>(line - wave::kMinorCount + 1, line + 1, line + wave::kMinorCount + 1,
                                                out, lineDraws[major & 1]);
    }
  }
}

template <int kNeighbours, bool kRandom, int kShift>
inline void Advance() {
  if constexpr (kRandom) {
    wave::StepDraws draws(kNeighbours / 2, 1 << kShift);
    AdvanceLines<kNeighbours, true, kShift>(&draws);
  } else {
    AdvanceLines<kNeighbours, false, kShift>(nullptr);
  }
}

// Each method for the divisors 2^1 .. 2^8.
template <int kNeighbours, bool kRandom, std::size_t... kShiftLess1>
inline constexpr wave::WaveKernels::Divisors MethodForEveryDivisor(std::index_sequence<kShiftLess1...>) {
  return {Advance<kNeighbours, kRandom, static_cast<int>(kShiftLess1) + 1>...};
}
template <int kNeighbours, bool kRandom>
inline constexpr wave::WaveKernels::Divisors MethodForEveryDivisor() {
  return MethodForEveryDivisor<kNeighbours, kRandom>(std::make_index_sequence<wave::kLargestShift>{});
}

// ---- The figures' energy --------------------------------------------------------------------

// The squares of the differences of a line's cells with those of `other` (kinetic: the level
// before; potential: the next line) and with their own next cells (potential), added into
// 32-bit lanes. The last vector of a line overlaps the one before, its lanes counted already
// masked out; the cell pairs along the line end with the line's last cell.
inline void AddLineSquares(const Cell* line, const Cell* before, const Cell* following, I32& kinetic, I32& potential) {
  constexpr int kStep = kLanes<I16>;
  constexpr int kCells = wave::kMinorCount;
  static_assert(kCells > kStep);
  const I16 lanes = LaneNumbers<I16>();
  const auto add = [&](int k, I16 keep) {
    const I16 c = LoadWidened(line + k);
    const I16 moved = (c - LoadWidened(before + k)) & keep;
    const I16 across = (c - LoadWidened(following + k)) & keep;
    kinetic += MultiplyAddPairs(moved, moved);
    potential += MultiplyAddPairs(across, across);
  };
  const auto addAlong = [&](int k, I16 keep) {
    const I16 along = (LoadWidened(line + k) - LoadWidened(line + k + 1)) & keep;
    potential += MultiplyAddPairs(along, along);
  };
  const I16 all = I16{} - 1;
  int k = 0;
  for (; k + kStep <= kCells; k += kStep) add(k, all);
  if (k < kCells) add(kCells - kStep, lanes >= static_cast<int16_t>(k - (kCells - kStep)));
  k = 0;
  for (; k + kStep <= kCells - 1; k += kStep) addAlong(k, all);
  if (k < kCells - 1) addAlong(kCells - 1 - kStep, lanes >= static_cast<int16_t>(k - (kCells - 1 - kStep)));
}

inline void Energy(int64_t& kinetic, int64_t& potential) {
  const Cell* now = tank.current->cells;
  const Cell* before = tank.previous->cells;
  kinetic = 0;
  potential = 0;
  // The 32-bit lanes take 32 lines of the largest squares (2 * 255^2 a pair of lanes, a vector a
  // line's kLanes<I16> cells) before they are added up.
  constexpr int kLinesPerSum = 32;
  for (int major0 = 0; major0 < wave::kMajorCount; major0 += kLinesPerSum) {
    I32 lineKinetic{};
    I32 linePotential{};
    for (int major = major0; major < major0 + kLinesPerSum && major < wave::kMajorCount; ++major) {
      const Cell* line = now + major * wave::kMinorCount;
      // The last line pairs with itself: 0.
      const Cell* following = major + 1 < wave::kMajorCount ? line + wave::kMinorCount : line;
      AddLineSquares(line, before + major * wave::kMinorCount, following, lineKinetic, linePotential);
    }
    kinetic += SumOfLanes(lineKinetic);
    potential += SumOfLanes(linePotential);
  }
}

inline constexpr wave::WaveKernels kWaveKernels{{MethodForEveryDivisor<4, true>(), MethodForEveryDivisor<8, true>(),
                                                 MethodForEveryDivisor<4, false>(), MethodForEveryDivisor<8, false>()},
                                                Energy};
