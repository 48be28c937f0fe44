// runtime.h - the general runtime the programs were written against: random numbers, real
// conversions, number formatting, keyboard, delays, checked memory blocks, console line, exit.
//
// Owns: the random generator's state, the keyboard queue, the table of memory blocks held.
// Calls: pc.h and the host backend through the poll points (key test, key read, mouse read, delay).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt {

// ---- Random numbers ---------------------------------------------------------------------------
// A 64-bit xorshift* generator: one state update per draw, inlined into the lattice steps.
// Without Randomize() (or with --seed) every run draws the same sequence.

inline constexpr uint64_t kInitialRandomState = 0x853C49E6748FEA9BULL;
inline uint64_t randomState = kInitialRandomState;

// The state update (shift right, left, right by these) and the multiplier of the output, for
// kernels that run several streams of the generator side by side.
inline constexpr int kRandomShiftA = 12;
inline constexpr int kRandomShiftB = 25;
inline constexpr int kRandomShiftC = 27;
inline constexpr uint64_t kRandomMultiplier = 0x2545F4914F6CDD1DULL;

// The state update on one state or on a vector of states (a GCC vector of uint64_t): kernels
// that run several streams of the generator side by side take it in their vector unit.
template <class States>
[[gnu::always_inline]] constexpr void AdvanceRandomStates(States& x) {
  x ^= x >> kRandomShiftA;
  x ^= x << kRandomShiftB;
  x ^= x >> kRandomShiftC;
}

// The state one draw after `x`.
inline constexpr uint64_t NextRandomState(uint64_t x) {
  AdvanceRandomStates(x);
  return x;
}

inline uint64_t NextRandom64() {
  const uint64_t x = NextRandomState(randomState);
  randomState = x;
  return x * kRandomMultiplier;
}

inline uint32_t NextRandom32() { return static_cast<uint32_t>(NextRandom64() >> 32); }

// 0 .. n-1 for n >= 1 (n = 0 gives 0).
inline uint16_t Random(uint16_t n) { return static_cast<uint16_t>((static_cast<uint64_t>(NextRandom32()) * n) >> 32); }

// A real in [0, 1), one draw.
inline double RandomReal() { return NextRandom32() * (1.0 / 4294967296.0); }

// Jumping ahead: the state update is linear over GF(2), so `draws` updates in one go are a 64 x 64
// bit matrix, held as eight tables of 256 entries that take the state a byte at a time.
struct RandomJump {
  uint64_t part[8][256];
};
// The jump over `draws` draws. Reads and changes no generator state.
RandomJump MakeRandomJump(uint32_t draws);
// The state `jump`'s number of draws after `state`.
inline uint64_t JumpAhead(const RandomJump& jump, uint64_t state) {
  uint64_t sum = 0;
  for (int byte = 0; byte < 8; ++byte) sum ^= jump.part[byte][(state >> (8 * byte)) & 0xFF];
  return sum;
}

// ---- Vector units -----------------------------------------------------------------------------
// The generator's streams and the lattice kernels are built for several vector units: SSE2, AVX2
// and AVX-512 on x86-64, chosen by the processor at run time, and SIMD128 in WebAssembly. Plain is
// the one-value-at-a-time code every build has, the reference the others must match exactly.

enum class VectorUnit : uint8_t { Plain, Sse2, Avx2, Avx512, Simd128 };
inline constexpr VectorUnit kVectorUnits[] = {VectorUnit::Plain, VectorUnit::Sse2, VectorUnit::Avx2, VectorUnit::Avx512,
                                              VectorUnit::Simd128};
const char* VectorUnitName(VectorUnit unit);
// Built into this program and run by this processor.
bool VectorUnitRuns(VectorUnit unit);
// The widest unit that runs here.
VectorUnit WidestVectorUnit();
// The run's unit, the one the programs' kernels step on: set once at start (the widest unless the
// run asks for another); one that does not run here gives Plain.
void SetRunUnit(VectorUnit unit);
VectorUnit RunUnit();

// ---- Draws in bulk ----------------------------------------------------------------------------
// Many draws at once give exactly what the same draws one at a time give, and leave the state as
// they would. They are made by streams of the generator started by jump-ahead, each a run of
// consecutive draws, side by side in the lanes of the vector unit.

// The unit the bulk draws run on: the widest at start-up; tests and benchmarks choose others.
void SetRandomUnit(VectorUnit unit);
VectorUnit RandomUnit();

// A run of words: the outputs the next NextRandom64 calls would give, in their order. Between
// BeginRandomWords and EndRandomWords nothing else may draw; EndRandomWords leaves the state as
// after the last word taken. `expected` (about how many words the run takes) picks the way to
// make them: short runs are drawn one at a time.
inline constexpr std::size_t kRandomTakeLimit = 1024;
void BeginRandomWords(std::size_t expected);
// The next `count` words (count <= kRandomTakeLimit), valid until the next take. The
// kRandomWordsSlack words after them may be read as well (whole vectors of a kernel), though they
// are no promised draws.
inline constexpr std::size_t kRandomWordsSlack = 8;
const uint64_t* TakeRandomWords(std::size_t count);
void EndRandomWords();

// RandomFill's draws from words already drawn: how many words RandomFill(out, count, n) takes, and
// the same draws made from `words` (returns the words used).
std::size_t RandomFillWords(std::size_t count, uint16_t n);
std::size_t FillFromWords(const uint64_t* words, uint8_t* out, std::size_t count, uint16_t n);

// How RandomFill lays draws of Random(2^kBits) out in its words: word w holds draws kPerWord * w
// onwards, draw 8 j + b of a word being the kBits bits from bit kBits * j of its byte b (kShifts =
// 8 / kBits fields a byte where kBits divides 8, else one, the low bits). Kernels that spread the
// words themselves follow it.
template <int kBits>
struct DrawLayout {
  static_assert(kBits >= 1 && kBits <= 8);
  static constexpr int kShifts = 8 % kBits == 0 ? 8 / kBits : 1;
  static constexpr std::size_t kPerWord = 8 * static_cast<std::size_t>(kShifts);
  static constexpr uint64_t kLaneMask = 0x0101010101010101ULL * ((1u << kBits) - 1);
};

// Fills out[0 .. count) with independent uniform draws 0 .. n-1, for the lattice steps that need one
// draw a cell: for n a power of two up to 256 one 64-bit output of the generator yields 8 to 64
// draws, so a row costs a fraction of one Random call a cell. Other n (up to 256) take one
// Random(n) an element.
void RandomFill(uint8_t* out, std::size_t count, uint16_t n);
// out[i] := the i-th of the next `count` values of Random(n), n <= 256: one word a draw.
void RandomEach(uint8_t* out, std::size_t count, uint16_t n);

// Seeds from the time of day, or from --seed N when given.
void Randomize();
// Sets the generator's state as if the program had just started with seed `seed`.
void SetRandomSeed(uint64_t seed);

// ---- Reals ------------------------------------------------------------------------------------

// Nearest integer, halves to the even one.
inline int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
// Cut towards zero.
inline int64_t Trunc(double x) { return static_cast<int64_t>(x); }
inline double Int(double x) { return std::trunc(x); }
inline double Frac(double x) { return x - std::trunc(x); }

// ---- Formatting -------------------------------------------------------------------------------
// Right-aligned in `width`, padded with blanks on the left, never cut. No allocation.

struct NumberText {
  char text[64] = {};
  uint8_t length = 0;
  operator std::string_view() const { return {text, length}; }
  std::string_view view() const { return {text, length}; }
};
NumberText FormatInt(int64_t value, int width);
// Fixed point with exactly `decimals` decimals, rounded; '-' before negative values.
NumberText FormatReal(double value, int width, int decimals);

// ---- Keyboard ---------------------------------------------------------------------------------
// A keystroke with a character gives its code (Escape 27, Enter 13, Backspace 8, Tab 9, Space 32,
// letters with their case). A key without one gives 0, then its PC scan code at the next read.
// At most 15 keystrokes wait in the queue; more are dropped.

inline constexpr int kKeyQueueCapacity = 15;
// The two codes the programs test for by name.
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kSpace = 32;

// True while a keystroke waits; does not consume it. A poll point: one "step" for the speed
// control and the script's `wait`.
bool KeyPressed();
// Waits for a keystroke and removes it.
uint8_t ReadKey();

// ---- Time -------------------------------------------------------------------------------------

// Real milliseconds in the window and the page, virtual ones headless. A poll point for mouse events.
void Delay(uint32_t milliseconds);

// ---- Memory blocks ----------------------------------------------------------------------------
// Every block is given back with the size it was taken with; a wrong size, a block not held, or a
// block that cannot be had stops the program with a run-time error.

inline constexpr uint32_t kLargestBlock = 65535;
void* GetMem(uint32_t size);
void FreeMem(void* block, uint32_t size);
std::size_t BlocksHeld();
std::size_t BytesHeld();
// Total bytes that may be held at once (the PC's heap); tests lower it to reach the error path.
void SetHeapLimit(std::size_t bytes);

// ---- Console and exit -------------------------------------------------------------------------

// Writes UTF-8 text and a line break to standard output.
void WriteLine(std::string_view text);
// Ends the program at once with `code`, restoring the host display. No program clean-up runs.
[[noreturn]] void Halt(int code);

}  // namespace rt
