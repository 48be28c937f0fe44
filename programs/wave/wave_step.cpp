// The four update methods. The next level of every interior cell is written into `previous` from
// `current` alone, so the order of visits matters only for which random draw falls to which cell.
#include <bit>
#include <type_traits>
#include <utility>

#include "runtime.h"
#include "wave_model.h"

namespace {

// Every intermediate value fits 16 bits (|s| <= 1024, |t| <= 640 before the clamp), so the
// kernels compute in 16-bit lanes: twice the cells per vector instruction of int arithmetic.
using Lane = int16_t;

// Division truncating towards zero by the damping divisor. The keys only ever give powers of two,
// where an arithmetic shift with a correction for negative dividends gives the same quotient.
struct ShiftDivider {
  Lane shift;
  Lane mask;
  Lane operator()(Lane x) const {
    return static_cast<Lane>(static_cast<Lane>(x + ((x >> 15) & mask)) >> shift);
  }
};
struct PlainDivider {
  Lane divisor;
  Lane operator()(Lane x) const { return static_cast<Lane>(x / divisor); }
};

inline Cell Clamped(Lane t) {
  if (t > kHighClamp) return static_cast<Cell>(kHighClamp);
  if (t < kLowClamp) return static_cast<Cell>(kLowClamp);
  return static_cast<Cell>(t);
}

constexpr int kLineCells = kMinorCount - 2;

// The three lines around the one being updated, as 16-bit lanes. Lattices of 16-bit cells are
// read in place; 8-bit cells are widened once per line into a ring of three buffers, instead of
// once for each of the up to nine reads of every cell.
template <class C>
class Lines {
 public:
  static constexpr bool kInPlace = std::is_same_v<C, Lane>;

  explicit Lines(const C* cells) : cells_(cells) {
    if constexpr (!kInPlace) {
      Widen(0, ring_[0]);
      Widen(1, ring_[1]);
    }
  }
  // Makes lines major - 1, major and major + 1 available; called with major = 1, 2, ... in turn.
  void MoveTo(int major) {
    if constexpr (kInPlace) {
      above_ = cells_ + (major - 1) * kMinorCount;
      here_ = above_ + kMinorCount;
      below_ = here_ + kMinorCount;
    } else {
      Widen(major + 1, ring_[(major + 1) % 3]);
      above_ = ring_[(major - 1) % 3];
      here_ = ring_[major % 3];
      below_ = ring_[(major + 1) % 3];
    }
  }
  const Lane* above_ = nullptr;
  const Lane* here_ = nullptr;
  const Lane* below_ = nullptr;

 private:
  void Widen(int major, Lane* line) {
    const C* from = cells_ + major * kMinorCount;
    for (int k = 0; k < kMinorCount; ++k) line[k] = from[k];
  }
  const C* cells_;
  Lane ring_[kInPlace ? 1 : 3][kInPlace ? 1 : kMinorCount];
};

template <int kNeighbours, bool kRandom, class Divider>
void Advance(Divider damp) {
  constexpr int n = kNeighbours / 2;  // twice the mean of the neighbours
  Lines<Cell> lines(tank.current->cells);
  Cell* __restrict next = tank.previous->cells;
  // r1, r2 of every cell of one line, drawn first so that the generator stays in a register.
  uint16_t draws[kRandom ? 2 * kLineCells : 1];
  const uint16_t divisor = static_cast<uint16_t>(tank.dampingDivisor);
  for (int major = 1; major < kMajorCount - 1; ++major) {
    lines.MoveTo(major);
    const Lane* __restrict above = lines.above_;
    const Lane* __restrict here = lines.here_;
    const Lane* __restrict below = lines.below_;
    Cell* __restrict out = next + major * kMinorCount;
    if constexpr (kRandom) {
      for (int k = 0; k < kLineCells; ++k) {
        draws[2 * k] = rt::Random(n);
        draws[2 * k + 1] = rt::Random(divisor);
      }
    }
    for (int k = 0; k < kLineCells; ++k) {
      const int i = k + 1;
      Lane s = static_cast<Lane>(above[i] + here[i + 1] + below[i] + here[i - 1]);
      if constexpr (kNeighbours == 8) {
        s = static_cast<Lane>(s + above[i - 1] + above[i + 1] + below[i - 1] + below[i + 1]);
      }
      const Lane p = out[i];
      Lane t;
      Lane d;
      if constexpr (kRandom) {
        // Both offsets take the sign of s, also where t has the other sign.
        const auto r1 = static_cast<Lane>(draws[2 * k]);
        const auto r2 = static_cast<Lane>(draws[2 * k + 1]);
        if (s > 0) {
          t = static_cast<Lane>(static_cast<Lane>(s + r1) / n - p);
          d = damp(static_cast<Lane>(t + r2));
        } else {
          t = static_cast<Lane>(static_cast<Lane>(s - r1) / n - p);
          d = damp(static_cast<Lane>(t - r2));
        }
      } else {
        t = static_cast<Lane>(s / n - p);
        d = damp(t);
      }
      out[i] = Clamped(static_cast<Lane>(t - d));
    }
  }
}

template <int kNeighbours, bool kRandom>
void Step() {
  const int divisor = tank.dampingDivisor;
  if (divisor > 0 && std::has_single_bit(static_cast<unsigned>(divisor))) {
    Advance<kNeighbours, kRandom>(ShiftDivider{
        static_cast<Lane>(std::countr_zero(static_cast<unsigned>(divisor))), static_cast<Lane>(divisor - 1)});
  } else {
    Advance<kNeighbours, kRandom>(PlainDivider{static_cast<Lane>(divisor)});
  }
  std::swap(tank.current, tank.previous);
  ApplySources();
  ApplyShield();
}

}  // namespace

void StepFourRandom() { Step<4, true>(); }
void StepEightRandom() { Step<8, true>(); }
void StepFour() { Step<4, false>(); }
void StepEight() { Step<8, false>(); }

const MethodEntry methodTable[kMethodCount] = {
    {StepFourRandom, "4 voisins +rnd"},
    {StepEightRandom, "8 voisins +rnd"},
    {StepFour, "4 voisins     "},
    {StepEight, "8 voisins     "},
};
