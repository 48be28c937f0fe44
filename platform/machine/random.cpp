// The generator's seeding and jumps, and its draws in bulk: streams of the generator side by side
// in the lanes of a vector unit, giving exactly what the same draws one at a time give.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "machine_internal.h"
#include "runtime.h"

namespace rt {
namespace {

// xorshift must never hold 0; splitmix64 spreads neighbouring seeds over the whole state.
uint64_t StateFromSeed(uint64_t seed) {
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return z != 0 ? z : kInitialRandomState;
}

std::optional<uint64_t> seedOption;
std::optional<uint64_t> lastSeed;

}  // namespace

void Randomize() {
  if (seedOption) {
    SetRandomSeed(*seedOption);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SetRandomSeed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void SetRandomSeed(uint64_t seed) {
  randomState = StateFromSeed(seed);
  lastSeed = seed;
}

RandomJump MakeRandomJump(uint32_t draws) {
  // Column `bit` of the matrix: where a state holding that bit alone goes.
  uint64_t column[64];
  for (int bit = 0; bit < 64; ++bit) {
    uint64_t x = uint64_t{1} << bit;
    for (uint32_t k = 0; k < draws; ++k) x = NextRandomState(x);
    column[bit] = x;
  }
  RandomJump jump{};
  for (int byte = 0; byte < 8; ++byte) {
    for (int value = 0; value < 256; ++value) {
      uint64_t sum = 0;
      for (int b = 0; b < 8; ++b) {
        if (value & (1 << b)) sum ^= column[8 * byte + b];
      }
      jump.part[byte][value] = sum;
    }
  }
  return jump;
}

// ---- Draws in bulk ----------------------------------------------------------------------------
// Streams run in blocks of kBlockDraws draws: stream q of a block makes its draws q * chunk to
// (q + 1) * chunk - 1, all streams a step at a time, one stream in each lane of a few registers.
// The streams of the first block start one chunk apart (a chain of jumps); each stream of a later
// block starts where the same stream of the block before ended, jumped over the rest of a block.

namespace {

constexpr std::size_t kBlockDraws = 1024;
constexpr int kMostStreams = 32;
// Below this many draws, the draws one at a time cost less than starting the streams.
constexpr std::size_t kFewestStreamDraws = 256;

template <class V>
inline constexpr std::size_t kLanesOf = sizeof(V) / sizeof(uint64_t);

// Rows i of `rows` become its columns: after it, rows[j] holds what lane j of every row held.
template <class V>
[[gnu::always_inline]] inline void Transpose(V (&rows)[kLanesOf<V>]) {
  constexpr std::size_t kLanes = kLanesOf<V>;
  if constexpr (kLanes == 2) {
    const V a = rows[0];
    rows[0] = __builtin_shufflevector(a, rows[1], 0, 2);
    rows[1] = __builtin_shufflevector(a, rows[1], 1, 3);
  } else if constexpr (kLanes == 4) {
    V t[4];
    for (std::size_t i = 0; i < 4; i += 2) {
      t[i] = __builtin_shufflevector(rows[i], rows[i + 1], 0, 4, 2, 6);
      t[i + 1] = __builtin_shufflevector(rows[i], rows[i + 1], 1, 5, 3, 7);
    }
    for (std::size_t i = 0; i < 2; ++i) {
      rows[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 4, 5);
      rows[i + 2] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 6, 7);
    }
  } else {
    static_assert(kLanes == 8);
    V t[8];
    V u[8];
    for (std::size_t i = 0; i < 8; i += 2) {
      t[i] = __builtin_shufflevector(rows[i], rows[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
      t[i + 1] = __builtin_shufflevector(rows[i], rows[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (std::size_t i : {0u, 1u, 4u, 5u}) {
      u[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + 2] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      rows[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
      rows[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
  }
}

// One block of words: block[q * kChunk + t] := output t of stream q, which starts at starts[q];
// ends[q] := the state stream q ends at. kRegisters registers of V hold the streams.
template <class V, std::size_t kRegisters, std::size_t kChunk>
[[gnu::always_inline]] inline void MakeWordBlock(const uint64_t* starts, uint64_t* block, uint64_t* ends) {
  constexpr std::size_t kLanes = kLanesOf<V>;
  V s[kRegisters];
  std::memcpy(s, starts, sizeof s);
  for (std::size_t t0 = 0; t0 < kChunk; t0 += kLanes) {
    V words[kRegisters][kLanes];
    for (std::size_t u = 0; u < kLanes; ++u) {
      for (std::size_t r = 0; r < kRegisters; ++r) {
        AdvanceRandomStates(s[r]);
        words[r][u] = s[r] * kRandomMultiplier;
      }
    }
    // Row u held step t0 + u of every stream; transposed, row j holds kLanes steps of one stream.
    for (std::size_t r = 0; r < kRegisters; ++r) {
      Transpose(words[r]);
      for (std::size_t j = 0; j < kLanes; ++j)
        std::memcpy(block + (r * kLanes + j) * kChunk + t0, &words[r][j], sizeof(V));
    }
  }
  std::memcpy(ends, s, sizeof s);
}

// The same for draws of Random(2^bits), 1 <= bits <= 8, one byte each: the top bits of each
// output. Eight steps of a stream are packed into one 64-bit lane, each step's top byte entering
// at the top and moving down a byte a step; then every byte is brought down to its draw.
template <class V, std::size_t kRegisters, std::size_t kChunk>
[[gnu::always_inline]] inline void MakeDrawBlock(const uint64_t* starts, uint8_t* block, uint64_t* ends, int bits) {
  constexpr std::size_t kLanes = kLanesOf<V>;
  const uint64_t top = ~uint64_t{0} << (64 - bits);
  const uint64_t low = 0x0101010101010101ULL * ((1u << bits) - 1);
  const int down = 8 - bits;
  V s[kRegisters];
  std::memcpy(s, starts, sizeof s);
  for (std::size_t t0 = 0; t0 < kChunk; t0 += 8) {
    V packed[kRegisters] = {};
    for (int u = 0; u < 8; ++u) {
      for (std::size_t r = 0; r < kRegisters; ++r) {
        AdvanceRandomStates(s[r]);
        packed[r] = (packed[r] >> 8) | ((s[r] * kRandomMultiplier) & top);
      }
    }
    // Through memory: the streams' eight bytes go to as many places.
    alignas(64) uint64_t lanes[kRegisters * kLanes];
    for (std::size_t r = 0; r < kRegisters; ++r) {
      packed[r] = (packed[r] >> down) & low;
      std::memcpy(lanes + r * kLanes, &packed[r], sizeof(V));
    }
    for (std::size_t q = 0; q < kRegisters * kLanes; ++q) std::memcpy(block + q * kChunk + t0, &lanes[q], 8);
  }
  std::memcpy(ends, s, sizeof s);
}

// How many of RandomFill's draws of 0 .. n-1 one word gives: 8 * (8 / bits) or 8 for n = 2^bits,
// one for any other n, none needed for n = 1.
constexpr std::size_t DrawsPerWord(uint16_t n) {
  if (n == 1) return 0;
  for (std::size_t bits = 1; bits <= 8; ++bits) {
    if (n == (1u << bits)) return 8 % bits == 0 ? 64 / bits : 8;
  }
  return 1;
}

// RandomFill's draws of kBits bits from words: they sit in the byte lanes of each word, one lane
// mask taking eight at once, and where kBits divides 8 the word is shifted to take 8 / kBits such
// sets. kVectorBytes is the width of the unit's vectors; where the unit shifts each lane by its
// own count (kLaneShifts) the sets are made side by side in lanes, else one after the other. A
// word that would run past `count` goes through a buffer. Returns the words used.
// Vectors of words of a size: GCC does not take a vector size that depends on a template argument.
template <std::size_t kBytes>
struct WordVector;
template <>
struct WordVector<16> {
  typedef uint64_t Type __attribute__((vector_size(16)));
};
template <>
struct WordVector<32> {
  typedef uint64_t Type __attribute__((vector_size(32)));
};
template <>
struct WordVector<64> {
  typedef uint64_t Type __attribute__((vector_size(64)));
};

template <int kBits, std::size_t kVectorBytes, bool kLaneShifts>
struct BitFields {
  static constexpr int kShifts = DrawLayout<kBits>::kShifts;
  static constexpr uint64_t kLaneMask = DrawLayout<kBits>::kLaneMask;
  static constexpr std::size_t kPerWord = DrawLayout<kBits>::kPerWord;
  using Words = typename WordVector<kVectorBytes>::Type;
  static constexpr int kLanes = static_cast<int>(kVectorBytes / sizeof(uint64_t));

  // The kPerWord draws of `word` into to[0 .. kPerWord).
  [[gnu::always_inline]] static void Store(uint8_t* to, uint64_t word) {
    if constexpr (kShifts == 1) {
      const uint64_t lanes = word & kLaneMask;
      std::memcpy(to, &lanes, sizeof lanes);
    } else if constexpr (!kLaneShifts || kShifts < kLanes) {
      for (int j = 0; j < kShifts; ++j) {
        const uint64_t lanes = (word >> (kBits * j)) & kLaneMask;
        std::memcpy(to + 8 * j, &lanes, sizeof lanes);
      }
    } else {
      // Lane j of part p holds the word shifted by kBits * (kLanes * p + j).
      for (int p = 0; p < kShifts / kLanes; ++p) {
        Words shifts;
        for (int j = 0; j < kLanes; ++j) shifts[j] = static_cast<uint64_t>(kBits * (kLanes * p + j));
        const Words lanes = ((Words{} + word) >> shifts) & kLaneMask;
        std::memcpy(to + kVectorBytes * static_cast<std::size_t>(p), &lanes, sizeof lanes);
      }
    }
  }

  [[gnu::always_inline]] static std::size_t Spread(const uint64_t* words, uint8_t* out, std::size_t count) {
    const std::size_t whole = count / kPerWord;
    std::size_t w = 0;
    if constexpr (kShifts == 1) {
      // A vector of words at a time: the lane mask alone.
      for (; w + kLanes <= whole; w += kLanes) {
        Words lanes;
        std::memcpy(&lanes, words + w, sizeof lanes);
        lanes &= kLaneMask;
        std::memcpy(out + kPerWord * w, &lanes, sizeof lanes);
      }
    }
    for (; w < whole; ++w) Store(out + kPerWord * w, words[w]);
    const std::size_t rest = count - kPerWord * whole;
    if (rest == 0) return whole;
    alignas(8) uint8_t tail[kPerWord];
    Store(tail, words[whole]);
    uint8_t* to = out + kPerWord * whole;
    std::size_t i = 0;
    for (; i + 8 <= rest; i += 8) std::memcpy(to + i, tail + i, 8);
    for (; i < rest; ++i) to[i] = tail[i];
    return whole + 1;
  }
};

template <std::size_t kVectorBytes, bool kLaneShifts>
[[gnu::always_inline]] inline std::size_t SpreadDraws(const uint64_t* words, uint8_t* out, std::size_t count,
                                                      uint16_t n) {
  switch (n) {
    case 1:
      std::fill_n(out, count, uint8_t{0});
      return 0;
    case 2:
      return BitFields<1, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    case 4:
      return BitFields<2, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    case 8:
      return BitFields<3, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    case 16:
      return BitFields<4, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    case 32:
      return BitFields<5, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    case 64:
      return BitFields<6, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    case 128:
      return BitFields<7, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    case 256:
      return BitFields<8, kVectorBytes, kLaneShifts>::Spread(words, out, count);
    default:
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(((words[i] >> 32) * n) >> 32);
      return count;
  }
}

using WordBlock = void (*)(const uint64_t* starts, uint64_t* block, uint64_t* ends);
using DrawBlock = void (*)(const uint64_t* starts, uint8_t* block, uint64_t* ends, int bits);
using Spread = std::size_t (*)(const uint64_t* words, uint8_t* out, std::size_t count, uint16_t n);

// How long a unit's streams run in a block, and the jumps over a chunk (from one stream's start to
// the next) and over the rest of a block (from where a stream ends to where it starts in the next
// block), made when the unit is first used.
struct StreamShape {
  int chunk;
  const RandomJump* chunkJump;
  const RandomJump* restJump;
};

template <int kStreams, int kChunk>
StreamShape MakeStreamShape() {
  static const RandomJump chunkJump = MakeRandomJump(kChunk);
  static const RandomJump restJump = MakeRandomJump((kStreams - 1) * kChunk);
  return {kChunk, &chunkJump, &restJump};
}

// A unit's streams and its code: blocks of kBlockDraws words or draws, and of kLongBlockDraws
// draws, whose streams jump eight times less often.
constexpr std::size_t kLongBlockDraws = 8 * kBlockDraws;
struct StreamUnit {
  int streams;
  StreamShape block;
  StreamShape longBlock;
  WordBlock words;
  DrawBlock draws;
  DrawBlock longDraws;
  Spread spread;
};

template <int kStreams, int kChunk>
StreamUnit MakeStreamUnit(WordBlock words, DrawBlock draws, DrawBlock longDraws, Spread spread) {
  static_assert(kStreams * kChunk == kBlockDraws && kStreams <= kMostStreams && kChunk % 8 == 0);
  return {
      kStreams, MakeStreamShape<kStreams, kChunk>(), MakeStreamShape<kStreams, 8 * kChunk>(), words, draws, longDraws,
      spread};
}

// SSE2 and SIMD128 have no shift of each lane by its own count.
std::size_t SpreadPlain(const uint64_t* words, uint8_t* out, std::size_t count, uint16_t n) {
  return SpreadDraws<16, false>(words, out, count, n);
}

#if defined(__x86_64__)
using U64x2 = uint64_t __attribute__((vector_size(16)));
using U64x4 = uint64_t __attribute__((vector_size(32)));
using U64x8 = uint64_t __attribute__((vector_size(64)));
#define RANDOM_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#define RANDOM_AVX2 __attribute__((target("avx2")))

RANDOM_AVX512 void WordsAvx512(const uint64_t* s, uint64_t* b, uint64_t* e) { MakeWordBlock<U64x8, 4, 32>(s, b, e); }
RANDOM_AVX512 void DrawsAvx512(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) {
  MakeDrawBlock<U64x8, 4, 32>(s, b, e, bits);
}
RANDOM_AVX512 void LongDrawsAvx512(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) {
  MakeDrawBlock<U64x8, 4, 256>(s, b, e, bits);
}
RANDOM_AVX512 std::size_t SpreadAvx512(const uint64_t* w, uint8_t* o, std::size_t c, uint16_t n) {
  return SpreadDraws<64, true>(w, o, c, n);
}
RANDOM_AVX2 void WordsAvx2(const uint64_t* s, uint64_t* b, uint64_t* e) { MakeWordBlock<U64x4, 4, 64>(s, b, e); }
RANDOM_AVX2 void DrawsAvx2(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) {
  MakeDrawBlock<U64x4, 4, 64>(s, b, e, bits);
}
RANDOM_AVX2 void LongDrawsAvx2(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) {
  MakeDrawBlock<U64x4, 4, 512>(s, b, e, bits);
}
RANDOM_AVX2 std::size_t SpreadAvx2(const uint64_t* w, uint8_t* o, std::size_t c, uint16_t n) {
  return SpreadDraws<32, true>(w, o, c, n);
}
void WordsSse2(const uint64_t* s, uint64_t* b, uint64_t* e) { MakeWordBlock<U64x2, 4, 128>(s, b, e); }
void DrawsSse2(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) { MakeDrawBlock<U64x2, 4, 128>(s, b, e, bits); }
void LongDrawsSse2(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) {
  MakeDrawBlock<U64x2, 4, 1024>(s, b, e, bits);
}
#undef RANDOM_AVX512
#undef RANDOM_AVX2
#elif defined(__wasm_simd128__)
using U64x2 = uint64_t __attribute__((vector_size(16)));
void WordsSimd128(const uint64_t* s, uint64_t* b, uint64_t* e) { MakeWordBlock<U64x2, 4, 128>(s, b, e); }
void DrawsSimd128(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) { MakeDrawBlock<U64x2, 4, 128>(s, b, e, bits); }
void LongDrawsSimd128(const uint64_t* s, uint8_t* b, uint64_t* e, int bits) {
  MakeDrawBlock<U64x2, 4, 1024>(s, b, e, bits);
}
#endif

// The streams of `unit`, or none for the plain unit and units not built here.
const StreamUnit* StreamsOf(VectorUnit unit) {
  switch (unit) {
#if defined(__x86_64__)
    case VectorUnit::Avx512: {
      static const StreamUnit streams = MakeStreamUnit<32, 32>(WordsAvx512, DrawsAvx512, LongDrawsAvx512, SpreadAvx512);
      return &streams;
    }
    case VectorUnit::Avx2: {
      static const StreamUnit streams = MakeStreamUnit<16, 64>(WordsAvx2, DrawsAvx2, LongDrawsAvx2, SpreadAvx2);
      return &streams;
    }
    case VectorUnit::Sse2: {
      static const StreamUnit streams = MakeStreamUnit<8, 128>(WordsSse2, DrawsSse2, LongDrawsSse2, SpreadPlain);
      return &streams;
    }
#elif defined(__wasm_simd128__)
    case VectorUnit::Simd128: {
      static const StreamUnit streams =
          MakeStreamUnit<8, 128>(WordsSimd128, DrawsSimd128, LongDrawsSimd128, SpreadPlain);
      return &streams;
    }
#endif
    default:
      return nullptr;
  }
}

VectorUnit randomUnit = VectorUnit::Plain;
const StreamUnit* randomStreams = nullptr;

// A unit's code, called straight where the build has only one unit: in the page every call
// through a pointer counts as one that may unwind the stack (the program's sleeps), so it and all
// that call it would carry the unwinding's bookkeeping.
#if defined(__wasm_simd128__)
void MakeWords(const StreamUnit&, const uint64_t* starts, uint64_t* block, uint64_t* ends) {
  WordsSimd128(starts, block, ends);
}
void MakeDraws(const StreamUnit&, const uint64_t* starts, uint8_t* block, uint64_t* ends, int bits) {
  DrawsSimd128(starts, block, ends, bits);
}
void MakeLongDraws(const StreamUnit&, const uint64_t* starts, uint8_t* block, uint64_t* ends, int bits) {
  LongDrawsSimd128(starts, block, ends, bits);
}
std::size_t SpreadOnUnit(const StreamUnit*, const uint64_t* words, uint8_t* out, std::size_t count, uint16_t n) {
  return SpreadPlain(words, out, count, n);
}
#else
void MakeWords(const StreamUnit& unit, const uint64_t* starts, uint64_t* block, uint64_t* ends) {
  unit.words(starts, block, ends);
}
void MakeDraws(const StreamUnit& unit, const uint64_t* starts, uint8_t* block, uint64_t* ends, int bits) {
  unit.draws(starts, block, ends, bits);
}
void MakeLongDraws(const StreamUnit& unit, const uint64_t* starts, uint8_t* block, uint64_t* ends, int bits) {
  unit.longDraws(starts, block, ends, bits);
}
std::size_t SpreadOnUnit(const StreamUnit* unit, const uint64_t* words, uint8_t* out, std::size_t count, uint16_t n) {
  return unit != nullptr ? unit->spread(words, out, count, n) : SpreadPlain(words, out, count, n);
}
#endif

// Where the streams of the next block start, the first block's from `state`, a later block's from
// where the block before left each stream.
void FirstStarts(const StreamUnit& unit, const StreamShape& shape, uint64_t state, uint64_t* starts) {
  starts[0] = state;
  for (int q = 1; q < unit.streams; ++q) starts[q] = JumpAhead(*shape.chunkJump, starts[q - 1]);
}
void NextStarts(const StreamUnit& unit, const StreamShape& shape, const uint64_t* ends, uint64_t* starts) {
  for (int q = 0; q < unit.streams; ++q) starts[q] = JumpAhead(*shape.restJump, ends[q]);
}
// The state after the first `taken` draws of a block (1 <= taken <= the block's draws).
uint64_t StateAfter(const StreamShape& shape, const uint64_t* starts, std::size_t taken) {
  const std::size_t last = taken - 1;
  const auto chunk = static_cast<std::size_t>(shape.chunk);
  uint64_t x = starts[last / chunk];
  for (std::size_t k = 0; k <= last % chunk; ++k) AdvanceRandomStates(x);
  return x;
}

// The run of words in progress: the words made and not yet taken lie at pool[next .. end), the
// block made last at pool[blockAt .. end).
struct WordRun {
  const StreamUnit* unit = nullptr;  // none: one word at a time
  bool madeBlock = false;
  std::size_t next = 0;
  std::size_t end = 0;
  std::size_t blockAt = 0;
  uint64_t starts[kMostStreams] = {};
  uint64_t ends[kMostStreams] = {};
};
WordRun wordRun;
alignas(64) uint64_t wordPool[kRandomTakeLimit + kBlockDraws + kRandomWordsSlack];

}  // namespace

void SetRandomUnit(VectorUnit unit) {
  randomUnit = VectorUnitRuns(unit) ? unit : VectorUnit::Plain;
  randomStreams = StreamsOf(randomUnit);
}
VectorUnit RandomUnit() { return randomUnit; }

void BeginRandomWords(std::size_t expected) {
  wordRun = WordRun{};
  if (expected >= kFewestStreamDraws) wordRun.unit = randomStreams;
}

const uint64_t* TakeRandomWords(std::size_t count) {
  WordRun& run = wordRun;
  if (run.unit == nullptr) {
    for (std::size_t i = 0; i < count; ++i) wordPool[i] = NextRandom64();
    return wordPool;
  }
  if (run.end - run.next < count) {
    const std::size_t left = run.end - run.next;
    std::memmove(wordPool, wordPool + run.next, left * sizeof(uint64_t));
    if (run.madeBlock) {
      NextStarts(*run.unit, run.unit->block, run.ends, run.starts);
    } else {
      FirstStarts(*run.unit, run.unit->block, randomState, run.starts);
    }
    MakeWords(*run.unit, run.starts, wordPool + left, run.ends);
    run.madeBlock = true;
    run.blockAt = left;
    run.next = 0;
    run.end = left + kBlockDraws;
  }
  const uint64_t* words = wordPool + run.next;
  run.next += count;
  return words;
}

void EndRandomWords() {
  WordRun& run = wordRun;
  if (run.unit != nullptr && run.madeBlock) {
    randomState = StateAfter(run.unit->block, run.starts, run.next - run.blockAt);
  }
  run = WordRun{};
}

std::size_t RandomFillWords(std::size_t count, uint16_t n) {
  const std::size_t perWord = DrawsPerWord(n);
  return perWord == 0 ? 0 : (count + perWord - 1) / perWord;
}

std::size_t FillFromWords(const uint64_t* words, uint8_t* out, std::size_t count, uint16_t n) {
  return SpreadOnUnit(randomStreams, words, out, count, n);
}

void RandomFill(uint8_t* out, std::size_t count, uint16_t n) {
  const std::size_t perWord = DrawsPerWord(n);
  if (perWord == 0) {
    std::fill_n(out, count, uint8_t{0});
    return;
  }
  // Each take is of whole words, the last perhaps only partly used.
  const std::size_t cellsPerTake = perWord * kRandomTakeLimit;
  BeginRandomWords(RandomFillWords(count, n));
  for (std::size_t done = 0; done < count; done += cellsPerTake) {
    const std::size_t cells = std::min(cellsPerTake, count - done);
    FillFromWords(TakeRandomWords(RandomFillWords(cells, n)), out + done, cells, n);
  }
  EndRandomWords();
}

void RandomEach(uint8_t* out, std::size_t count, uint16_t n) {
  int bits = 0;
  while (bits < 8 && (1u << bits) < n) ++bits;
  const StreamUnit* unit = randomStreams;
  if (unit == nullptr || count < kFewestStreamDraws || n != (1u << bits) || bits == 0) {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(Random(n));
    return;
  }
  alignas(64) uint64_t starts[kMostStreams];
  alignas(64) uint64_t ends[kMostStreams];
  std::size_t done = 0;
  // Long blocks while they fill, then short ones; the last short block partly used.
  if (count >= kLongBlockDraws) {
    FirstStarts(*unit, unit->longBlock, randomState, starts);
    for (; count - done >= kLongBlockDraws; done += kLongBlockDraws) {
      MakeLongDraws(*unit, starts, out + done, ends, bits);
      randomState = ends[unit->streams - 1];
      if (count - done >= 2 * kLongBlockDraws) NextStarts(*unit, unit->longBlock, ends, starts);
    }
  }
  if (done == count) return;
  FirstStarts(*unit, unit->block, randomState, starts);
  for (; count - done >= kBlockDraws; done += kBlockDraws) {
    MakeDraws(*unit, starts, out + done, ends, bits);
    randomState = ends[unit->streams - 1];
    if (count - done > kBlockDraws) NextStarts(*unit, unit->block, ends, starts);
  }
  if (done < count) {
    alignas(64) uint8_t block[kBlockDraws];
    MakeDraws(*unit, starts, block, ends, bits);
    std::memcpy(out + done, block, count - done);
    randomState = StateAfter(unit->block, starts, count - done);
  }
}

namespace internal {

void ResetRandom() {
  randomState = kInitialRandomState;
  SetRandomUnit(WidestVectorUnit());
  wordRun = WordRun{};
  seedOption.reset();
  lastSeed.reset();
}

void SetSeedOption(std::optional<uint64_t> seed) { seedOption = seed; }
std::optional<uint64_t> LastSeed() { return lastSeed; }

}  // namespace internal
}  // namespace rt
