// wave_rows.h - the wave tank's update methods in the vector types of one unit, 16-bit lanes. No
// include guard: for_each_vector_unit.h includes it once for each unit, inside the unit's
// namespace; see wave_vector.cpp.

using wave::Cell;
using wave::kLineCells;
using wave::tank;

// x div 2^kShift, truncating towards zero: |x| shifted, with the sign of x, where the unit has
// both in one instruction each, else a floor shift of x plus 2^kShift - 1 where x is negative.
// The count is a constant: WebAssembly's compiler shifts lane by lane by a count it only knows at
// run time.
template <int kShift>
inline I16 DivideByPowerOfTwo(I16 x) {
  if constexpr (kHasSignedMagnitude) return WithSignOf(Magnitude(x) >> kShift, x);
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
// left the store buffer before loads that straddle them come. The eight-neighbour methods keep a
// second ring: the sums of each cell with the two beside it, a line's made while the line above
// it is worked out, so that a cell's eight neighbours are two such sums and two cells.
inline constexpr bool kWidenLines = sizeof(Cell) == 1;
using LineLane = int16_t;
inline constexpr int kRingLines = 4;
struct WideLines {
  alignas(64) LineLane lanes[kRingLines][wave::kMinorCount + kLanes<I16>];
  alignas(64) LineLane triples[kRingLines][wave::kMinorCount];
  const LineLane* Line(int major) const { return lanes[major % kRingLines] + 1; }
  LineLane* Triples(int major) { return triples[major % kRingLines]; }
};

inline void WidenLine(const Cell* from, LineLane* to) {
  constexpr int kStep = kLanes<I16>;
  int j = 0;
  for (; j + kStep <= wave::kMinorCount; j += kStep) Store(to + j, LoadWidened(from + j));
  for (; j < wave::kMinorCount; ++j) to[j] = from[j];
}

// Cells k .. k + kLanes<I16> - 1 of a widened line, each with the cells beside it.
inline I16 TripleAt(const LineLane* line, int k) {
  return LoadWidened(line + k - 1) + LoadWidened(line + k) + LoadWidened(line + k + 1);
}

// ---- The draws, made in registers ------------------------------------------------------------

using Groups = DrawGroups<U64, wave::kDrawUnitBits>;
// A chunk's cells in vectors of 16-bit lanes: one to each register of a group.
inline constexpr int kChunkVectors = static_cast<int>(Groups::kRegisters);
static_assert(kChunkVectors * kLanes<I16> == wave::kChunkCells);

// The next level of cells k .. k + kLanes<I16> - 1 from s (the sum of their neighbours), p (their
// level before) and, for the random methods, their draws.
template <int kNeighbours, bool kRandom, int kShift>
inline I16 NextLevel(I16 s, I16 p, [[maybe_unused]] I16 r1, [[maybe_unused]] I16 r2) {
  constexpr int16_t n = kNeighbours / 2;  // twice the mean of the neighbours
  constexpr int16_t kLowN = n - 1;
  constexpr int kLogN = n == 2 ? 1 : 2;
  I16 t;
  I16 d;
  if constexpr (kRandom) {
    // As the plain step: both offsets take the sign of s. Where s <= 0 (down all ones) r1 becomes
    // r1 ^ (n - 1) = n - 1 - r1 before the floor shift, and r2 becomes (r2 ^ down) - down = -r2.
    if constexpr (kHasSignedMagnitude) {
      // With signed magnitudes: (s + r1) div n for s > 0 and (s + (r1 ^ (n - 1))) div n (a floor
      // shift) for s <= 0 are both (|s| + r1) div n with the sign of s (0 where s is 0, as
      // r1 < n); 2 s - 1 has the sign r2 takes and is never 0.
      t = WithSignOf((Magnitude(s) + r1) >> kLogN, s) - p;
      d = DivideByPowerOfTwo<kShift>(t + WithSignOf(r2, s + s - 1));
    } else {
      // down all ones where s <= 0: a compare with 1 (one instruction) where registers are free;
      // with eight neighbours (s - 1) >> 15, whose constant of all ones takes no register (in
      // SIMD128 the eight neighbours' step is 6 % faster so, the four neighbours' 7 % slower).
      const I16 down = kNeighbours == 8 ? (s - 1) >> 15 : s < 1;
      t = ((s + (r1 ^ (down & kLowN))) >> kLogN) - p;
      d = DivideByPowerOfTwo<kShift>(t + ((r2 ^ down) - down));
    }
  } else {
    t = (n == 2 ? Halve(s) : DivideByPowerOfTwo<kLogN>(s)) - p;
    d = DivideByPowerOfTwo<kShift>(t);
  }
  return Clamped(t - d);
}

// One line into `out` (cell 0 of the line, whose old values are the level before); sum(k) gives
// the neighbours' sums of cells k onwards. The exact methods: the last vector of the line overlaps
// the one before it, so it is worked out before any cell of the line is written, and it too reads
// only the level before. The random methods: the line's chunks as wave_kernels.h lays them out,
// their draws from `draws`.
template <int kNeighbours, bool kRandom, int kShift, class Sum>
[[gnu::always_inline]] inline void AdvanceLine(Sum sum, Cell* __restrict out, [[maybe_unused]] Groups* draws) {
  constexpr int kStep = kLanes<I16>;
  static_assert(kLineCells >= kStep);
  if constexpr (kRandom) {
    constexpr int kLogN = kNeighbours == 8 ? 2 : 1;
    const auto level = [&](int k, I16 r1, I16 r2) __attribute__((always_inline)) {
      return NextLevel<kNeighbours, true, kShift>(sum(k), LoadWidened(out + k), r1, r2);
    };
    // One chunk of the line from cell `first` into `to`, a vector from each register of its group
    // `units` (r1 in the low bits of each lane and r2 above); only the vectors that start before
    // cell kKept of the chunk are worked out and stored.
    const auto chunk = [&]<int kKept>(std::integral_constant<int, kKept>, int first, Cell* to,
                                      const Groups::Group& units) __attribute__((always_inline)) {
      const auto vector = [&](std::size_t r) __attribute__((always_inline)) {
        const I16 u = (I16)units[r];
        return level(first + kStep * static_cast<int>(r), u & static_cast<int16_t>((1 << kLogN) - 1), u >> kLogN);
      };
      constexpr std::size_t kVectors = (kKept + kStep - 1) / kStep;
      static_assert(kVectors >= 1 && kVectors <= Groups::kRegisters);
      if constexpr (Groups::kRegisters % 2 == 0) {
        // Two vectors narrowed at once.
        [&]<std::size_t... kPair>(std::index_sequence<kPair...>) __attribute__((always_inline)) {
          (StoreNarrowedPair(to + kStep * static_cast<int>(2 * kPair), vector(2 * kPair), vector(2 * kPair + 1)), ...);
        }
        (std::make_index_sequence<kVectors / 2>{});
        if constexpr (kVectors % 2 != 0)
          StoreNarrowed(to + kStep * static_cast<int>(kVectors - 1), vector(kVectors - 1));
      } else {
        [&]<std::size_t... kVector>(std::index_sequence<kVector...>) __attribute__((always_inline)) {
          (StoreNarrowed(to + kStep * static_cast<int>(kVector), vector(kVector)), ...);
        }
        (std::make_index_sequence<kVectors>{});
      }
    };
    // The chunks in their order: the tail first into a buffer stored last, then the whole chunks.
    // The last whole chunk's vectors that lie in the tail are not worked out: the tail's cells,
    // stored last, replace theirs (their draws are taken all the same).
    [[maybe_unused]] alignas(64) Cell tail[wave::kChunkCells];
    constexpr int kBits = kLogN + kShift;
    constexpr int kGroupsPerBlock = wave::kDrawUnitBits / kBits;
    constexpr int kChunks = wave::kWholeChunks + (wave::kLineHasTail ? 1 : 0);
    // The last whole chunk keeps fewer vectors only where the tail covers some wholly (wave100).
    constexpr int kLastKept =
        wave::kLineHasTail ? wave::kTailStart - wave::kChunkCells * (wave::kWholeChunks - 1) : wave::kChunkCells;
    constexpr bool kLastIsWhole = (kLastKept + kStep - 1) / kStep == static_cast<int>(Groups::kRegisters);
    if constexpr (kChunks % kGroupsPerBlock == 0) {
      // Every line then starts on a fresh block, each block's groups taken from it by constant
      // shifts. Chunk i of the line in draw order is the tail first where there is one.
      constexpr int kBlocks = kChunks / kGroupsPerBlock;
      const auto ofBlock = [&]<int kGroup>(std::integral_constant<int, kGroup>, const Groups::Group& words, int i,
                                           bool last) __attribute__((always_inline)) {
        const bool isTail = wave::kLineHasTail && i == 0;
        const int first = isTail ? wave::kTailStart : wave::kChunkCells * (i - (wave::kLineHasTail ? 1 : 0));
        Cell* const to = isTail ? tail : out + first;
        Groups::Group units;
        Groups::GroupOfBlock<kBits, kGroup>(words, units);
        if (!kLastIsWhole && last) {
          chunk(std::integral_constant<int, kLastKept>{}, first, to, units);
        } else {
          chunk(std::integral_constant<int, wave::kChunkCells>{}, first, to, units);
        }
      };
      if constexpr (kBlocks <= 2) {
        // A short line (wave100's) laid out whole at compile time.
        [&]<int... kChunk>(std::integer_sequence<int, kChunk...>) __attribute__((always_inline)) {
          Groups::Group words;
          (
              [&] {
                constexpr int g = kChunk % kGroupsPerBlock;
                if constexpr (g == 0) draws->TakeBlock(words);
                ofBlock(std::integral_constant<int, g>{}, words, kChunk, kChunk == kChunks - 1);
              }(),
              ...);
        }
        (std::make_integer_sequence<int, kChunks>{});
      } else {
        // A loop over the line's blocks: only the last has the last chunk.
        for (int b = 0; b < kBlocks; ++b) {
          Groups::Group words;
          draws->TakeBlock(words);
          [&]<int... kGroup>(std::integer_sequence<int, kGroup...>) __attribute__((always_inline)) {
            (ofBlock(std::integral_constant<int, kGroup>{}, words, b * kGroupsPerBlock + kGroup,
                     kGroup == kGroupsPerBlock - 1 && b == kBlocks - 1),
             ...);
          }
          (std::make_integer_sequence<int, kGroupsPerBlock>{});
        }
      }
    } else {
      // Else the groups as they come, a block straddling lines, all chunks in one loop so that
      // the chunk's code is there once (the divisors seldom chosen).
      for (int c = wave::kLineHasTail ? -1 : 0; c < wave::kWholeChunks; ++c) {
        const int first = c < 0 ? wave::kTailStart : wave::kChunkCells * c;
        Cell* const to = c < 0 ? tail : out + first;
        Groups::Group units;
        draws->Take<kBits>(units);
        if (!kLastIsWhole && c == wave::kWholeChunks - 1) {
          chunk(std::integral_constant<int, kLastKept>{}, first, to, units);
        } else {
          chunk(std::integral_constant<int, wave::kChunkCells>{}, first, to, units);
        }
      }
    }
    if constexpr (wave::kLineHasTail) std::memcpy(out + wave::kTailStart, tail, sizeof tail);
  } else {
    constexpr int kLast = kLineCells - kStep;
    const auto level = [&](int k) __attribute__((always_inline)) {
      return NextLevel<kNeighbours, false, kShift>(sum(k), LoadWidened(out + k), I16{}, I16{});
    };
    const I16 last = level(kLast);
    int k = 0;
    for (; k + 2 * kStep <= kLast; k += 2 * kStep) StoreNarrowedPair(out + k, level(k), level(k + kStep));
    for (; k < kLast; k += kStep) StoreNarrowed(out + k, level(k));
    StoreNarrowed(out + kLast, last);
  }
}

// Every vector start of a line, the overlapping last one first, as AdvanceLine visits them.
template <class Visit>
inline void ForEachVectorOfLine(Visit visit) {
  constexpr int kLast = kLineCells - kLanes<I16>;
  visit(kLast);
  for (int k = 0; k < kLast; k += kLanes<I16>) visit(k);
}

template <int kNeighbours, bool kRandom, int kShift>
inline void Advance() {
  const Cell* const cells = tank.current->cells;
  Cell* const next = tank.previous->cells;
  [[maybe_unused]] WideLines wide;
  // The lanes held in registers for the whole step.
  Groups drawGroups;
  [[maybe_unused]] Groups* const draws = &drawGroups;
  if constexpr (kWidenLines) {
    for (int major = 0; major < 3; ++major) WidenLine(cells + major * wave::kMinorCount, wide.lanes[major]);
    if constexpr (kNeighbours == 8) {
      // Line m's sums are made with line m - 1 and read with line m + 1: the first two lines' here.
      for (int major = 0; major < 2; ++major) {
        ForEachVectorOfLine([&](int k) { Store(wide.Triples(major) + k, TripleAt(wide.Line(major), k)); });
      }
    }
  }
  for (int major = 1; major < wave::kMajorCount - 1; ++major) {
    // Cell k of the line is element k + 1: the first and last cells of a line are border.
    const Cell* line = cells + major * wave::kMinorCount;
    Cell* out = next + major * wave::kMinorCount + 1;
    if constexpr (kWidenLines) {
      if (major + 2 < wave::kMajorCount) {
        WidenLine(line + 2 * wave::kMinorCount, wide.lanes[(major + 2) % kRingLines]);
      }
      const LineLane* here = wide.Line(major);
      const LineLane* below = wide.Line(major + 1);
      if constexpr (kNeighbours == 8) {
        // The sums of three below are kept for the line after next, where they are above.
        const LineLane* aboveTriples = wide.Triples(major - 1);
        LineLane* belowTriples = wide.Triples(major + 1);
        const auto sum = [=](int k) __attribute__((always_inline)) {
          const I16 belowTriple = TripleAt(below, k);
          Store(belowTriples + k, belowTriple);
          return Load<I16>(aboveTriples + k) + belowTriple + LoadWidened(here + k - 1) + LoadWidened(here + k + 1);
        };
        AdvanceLine<8, kRandom, kShift>(sum, out, draws);
      } else {
        const LineLane* above = wide.Line(major - 1);
        const auto sum = [=](int k) __attribute__((always_inline)) {
          return LoadWidened(above + k) + LoadWidened(below + k) + LoadWidened(here + k - 1) +
                 LoadWidened(here + k + 1);
        };
        AdvanceLine<4, kRandom, kShift>(sum, out, draws);
      }
    } else {
      const Cell* above = line - wave::kMinorCount + 1;
      const Cell* here = line + 1;
      const Cell* below = line + wave::kMinorCount + 1;
      const auto sum = [=](int k) __attribute__((always_inline)) {
        I16 s = LoadWidened(above + k) + LoadWidened(below + k) + LoadWidened(here + k - 1) + LoadWidened(here + k + 1);
        if constexpr (kNeighbours == 8) {
          s += LoadWidened(above + k - 1) + LoadWidened(above + k + 1) + LoadWidened(below + k - 1) +
               LoadWidened(below + k + 1);
        }
        return s;
      };
      AdvanceLine<kNeighbours, kRandom, kShift>(sum, out, draws);
    }
  }
  if constexpr (kRandom) drawGroups.Save();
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
