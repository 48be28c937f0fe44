// lattices.h - the 64 x 64 lattices of the two diffusion benches (diffcomp, diffvar), their
// diffusion steps, the running mean, and the life cycle of a program's set of lattices.
//
// Owns: the scratch table of rounding offsets used by RandomRound and the vector unit the steps
// run on. The lattices themselves belong
// to the program that holds the LatticeSet. Calls: the runtime (random draws, memory blocks).
// No screen calls.
//
// Held cells are marked in the value itself: a byte with bit 7 set, or a real above 127.0, keeps
// its value through every step and feeds its neighbours the value less 128 (128 feeds 0, 255 feeds
// 127). The border (x or y equal to 0 or 63) is never changed by a step.
#pragma once

#include <cstdint>

#include "grids.h"
#include "runtime.h"

inline constexpr int kFirstInterior = 1;
inline constexpr int kLastInterior = kLatticeSide - 2;

// `current` is shown and measured; `previous` holds the state before the last step.
template <typename Grid>
struct LatticePair {
  Grid* current = nullptr;
  Grid* previous = nullptr;
};
using ByteLatticePair = LatticePair<ByteGrid>;
using RealLatticePair = LatticePair<RealGrid>;

// How the mean of four integers is brought back to an integer.
enum class RoundingRule : uint8_t {
  RandomRound,  // (s + r) div 4, r a fresh draw 0..3: unbiased
  RoundDown,    // s div 4
  RoundHalfUp,  // (s + 2) div 4
  MeanPlusOne,  // (s div 4) + 1 modulo 256, s the plain sum of the neighbour bytes
};

// ---- Steps ------------------------------------------------------------------------------------

// The unit the steps, the running mean and the sums run on, set by the program's start (the run's
// unit) (one not built or not run here gives Plain, the reference loops); every
// unit gives the same lattices.
void SetDiffusionUnit(rt::VectorUnit unit);
rt::VectorUnit DiffusionUnit();

// One Jacobi sweep of the pair: current is copied to previous, then every free interior cell of
// current takes the rounded mean of its four neighbours in previous.
void StepByteLattice(ByteLatticePair& pair, RoundingRule rule);
// The same on reals: the neighbour sum is rounded to a 4-byte real after each neighbour, in the
// order (x, y-1), (x, y+1), (x-1, y), (x+1, y), then divided by 4.
void StepRealLattice(RealLatticePair& pair);

// RandomRound in its two halves, so that a step can be run with chosen draws.
// An offset 0..3 for every cell of an interior row (the border entries are unused).
struct RoundingOffsets {
  uint8_t cells[kLatticeCells];
};
// Fresh uniform draws 0..3 for every cell of the interior rows, taken from the runtime's
// generator in one batch, in memory order.
void DrawRoundingOffsets(RoundingOffsets& offsets);
// The step with (s + offset) div 4 for every free interior cell.
void StepByteLatticeWithOffsets(ByteLatticePair& pair, const RoundingOffsets& offsets);

// ---- Running mean -----------------------------------------------------------------------------

// meanCount stops here: from then on every update weighs the new lattice 1/32768, so the mean
// stays a weighted average of the byte lattices instead of dividing by a wrapped count.
inline constexpr int16_t kMeanCountLimit = 32767;

// mean := a*mean + b*byte over all 4096 cells, a = n/(n+1), b = 1/(n+1), n = meanCount before the
// update; the byte is read whole (0..255), so held cells average to their stored value.
void UpdateMean(RealGrid& mean, int16_t& meanCount, const ByteGrid& bytes);
// The next UpdateMean copies the byte lattice and starts a new average.
void RestartMean(int16_t& meanCount);

// ---- Sums for the figures -------------------------------------------------------------------------
// Over the interior rows, border cells included, in one fixed order on every vector unit (so that
// all give the same figures): the sum of (byte - real) and of its square, and of the reals.
void ErrorSums(const ByteGrid& bytes, const RealGrid& real, double& sum, double& squares);
double RealSum(const RealGrid& real);

// ---- A program's lattices ---------------------------------------------------------------------

inline constexpr int kMaxBytePairs = 4;

// What a program holds: `bytePairCount` byte pairs, one real pair, and `mean` if it keeps one.
// The shape (count, keepsMean) is fixed by the program; the references come and go.
struct LatticeSet {
  int bytePairCount = 0;
  bool keepsMean = false;
  ByteLatticePair bytePairs[kMaxBytePairs] = {};
  RealLatticePair realPair = {};
  RealGrid* mean = nullptr;
  int16_t meanCount = 0;
};

// Every reference empty, meanCount 0. Frees nothing.
void ClearLatticeRefs(LatticeSet& set);
// Releases what is held, takes a block for every lattice of the set, sets every cell to 0.
void AllocateLattices(LatticeSet& set);
// Gives every held block back with its size, then ClearLatticeRefs.
void ReleaseLattices(LatticeSet& set);
