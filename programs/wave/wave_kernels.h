// wave_kernels.h - what the plain update methods share with their vector kernels (wave_rows.h,
// built for every vector unit by wave_vector.cpp). Private to the wave tank.
#pragma once

#include <array>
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

// The same draws of every line of a step from one run of words (rt::BeginRandomWords), which lasts
// as long as the object: the words of a line, r1's and then r2's, come one line after the other.
class StepDraws {
 public:
  StepDraws(uint16_t n, uint16_t divisor)
      : n_(n),
        divisor_(divisor),
        r1Words_(rt::RandomFillWords(kLineCells, n)),
        lineWords_(r1Words_ + rt::RandomFillWords(kLineCells, divisor)) {
    rt::BeginRandomWords(lineWords_ * (kMajorCount - 2));
  }
  StepDraws(const StepDraws&) = delete;
  StepDraws& operator=(const StepDraws&) = delete;
  ~StepDraws() { rt::EndRandomWords(); }
  // The next line's draws.
  void Fill(LineDraws<uint8_t>& line) {
    const uint64_t* words = rt::TakeRandomWords(lineWords_);
    rt::FillFromWords(words, line.r1, kLineCells, n_);
    rt::FillFromWords(words + r1Words_, line.r2, kLineCells, divisor_);
  }

 private:
  uint16_t n_;
  uint16_t divisor_;
  std::size_t r1Words_;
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
