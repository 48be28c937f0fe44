// wave_kernels.h - what the plain update methods share with their vector kernels (wave_rows.h,
// built for every vector unit by wave_vector.cpp). Private to the wave tank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime.h"
#include "wave_model.h"

namespace wave {

inline constexpr int kLineCells = kMinorCount - 2;

// The draws of one line, r1 (0 .. n-1) and r2 (0 .. divisor-1) for every cell. The damping
// divisor is 2 .. 64, so its draws fit a byte; a wider divisor (only ever set by hand) draws 16
// bits a cell.
template <class Draw>
struct LineDraws {
  uint8_t r1[kLineCells];
  Draw r2[kLineCells];
  // The draws of a line one at a time.
  void Fill(uint16_t n, uint16_t divisor) {
    rt::RandomFill(r1, kLineCells, n);
    if constexpr (sizeof(Draw) == 1) {
      rt::RandomFill(r2, kLineCells, divisor);
    } else {
      for (Draw& r : r2) r = rt::Random(divisor);
    }
  }
};

// One step's run of words (rt::BeginRandomWords) for the vector kernels, `lineWords` a line, which
// lasts as long as the object. A line's words are those RandomFill takes for its draws, r1's and
// then r2's; the kernels spread them into draws themselves.
class StepWords {
 public:
  explicit StepWords(std::size_t lineWords) : lineWords_(lineWords) {
    rt::BeginRandomWords(lineWords_ * (kMajorCount - 2));
  }
  StepWords(const StepWords&) = delete;
  StepWords& operator=(const StepWords&) = delete;
  ~StepWords() { rt::EndRandomWords(); }
  // The next line's words, valid until the next line's are taken.
  const uint64_t* NextLine() { return rt::TakeRandomWords(lineWords_); }

 private:
  std::size_t lineWords_;
};

// One step's new level of every interior cell, written into tank.previous from tank.current, for
// each method (in the order of methodTable) and a damping divisor of 2^shift, 1 <= shift <= 8,
// at methods[method][shift - 1]. The lines of the random methods draw as the plain ones do.
inline constexpr int kLargestShift = 8;
struct WaveKernels {
  using Divisors = std::array<void (*)(), kLargestShift>;
  Divisors methods[kMethodCount];
  // The figures' sums (wave_figures.h): kinetic and potential.
  void (*energy)(int64_t& kinetic, int64_t& potential);
};
// The kernels the steps run on (nullptr: the plain loops).
const WaveKernels* CurrentKernels();

// The kernels of `unit`, or nullptr for Plain and for units not built here.
const WaveKernels* VectorKernels(rt::VectorUnit unit);

}  // namespace wave
