// runtime.h - the general runtime the programs were written against: random numbers, real
// conversions, number formatting, keyboard, delays, checked memory blocks, console line, exit.
//
// Owns: the serial random generator's state (the lanes' are in draw_lanes.h), the keyboard queue, the table of memory
// blocks held. Calls: pc.h and the host backend through the poll points (key test, key read, mouse read, delay).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt {

// ---- Random numbers ---------------------------------------------------------------------------
// The draws one at a time: a 64-bit xorshift* generator, one state update per draw. Without
// Randomize() (or with --seed) every run draws the same sequence.

inline constexpr uint64_t kInitialRandomState = 0x853C49E6748FEA9BULL;
inline uint64_t randomState = kInitialRandomState;

inline uint64_t NextRandom64() {
  uint64_t x = randomState;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  randomState = x;
  return x * 0x2545F4914F6CDD1DULL;
}

inline uint32_t NextRandom32() { return static_cast<uint32_t>(NextRandom64() >> 32); }

// 0 .. n-1 for n >= 1 (n = 0 gives 0).
inline uint16_t Random(uint16_t n) { return static_cast<uint16_t>((static_cast<uint64_t>(NextRandom32()) * n) >> 32); }

// A real in [0, 1), one draw.
inline double RandomReal() { return NextRandom32() * (1.0 / 4294967296.0); }

// ---- Vector units -----------------------------------------------------------------------------
// The lattice kernels are built for several vector units: SSE2, AVX2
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
// The lattice steps' draws come from the lanes of draw_lanes.h, in one layout on every unit; the
// draws one at a time above (Random, RandomReal) from the serial generator. Seeding sets both.

// The run's vector unit, which the programs' kernels follow: the widest at start-up, or the one
// --vector-unit names; tests and benchmarks choose others.
void SetRandomUnit(VectorUnit unit);
VectorUnit RandomUnit();

// Fills out[0 .. count) with uniform draws 0 .. n-1 (n <= 256), for the lattice steps that need one
// draw a cell: for n = 2^k the groups of k-bit draws of one DrawGroups run, out[64 g + j] being
// draw j of group g (the last group perhaps partly used); any other n one Random(n) an element.
void RandomFill(uint8_t* out, std::size_t count, uint16_t n);

// Seeds from the time of day, or from --seed N when given.
void Randomize();
// Sets the generator's state and the lanes' as if the program had just started with seed `seed`.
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
