// lattice.h - the relaxation lattice of laplace: two screen-sized byte lattices, the frame whose
// interior a step recomputes, and the step itself. No screen calls here.
//
// Cell byte: bit 7 set marks a held cell, which a step never changes and which feeds its low seven
// bits to its neighbours; a free cell (0..127) is recomputed at every step inside the frame. The
// byte is also the colour index the cell shows in.
#pragma once

#include <cstdint>

#include "runtime.h"

namespace laplace {

inline constexpr int kLatticeWidth = 320;
inline constexpr int kLatticeHeight = 200;
inline constexpr int kLatticeBytes = kLatticeWidth * kLatticeHeight;  // 64000, one memory block each
inline constexpr uint8_t kHeldBit = 0x80;
inline constexpr uint8_t kValueMask = 0x7F;

// Cell (x, y) at index 320*y + x. `current` holds the latest state; a step writes `next` and then
// exchanges the two references.
inline uint8_t* current = nullptr;
inline uint8_t* next = nullptr;

// Inclusive screen coordinates. The edge lines are read as boundary and never written by a step;
// nothing keeps left <= right or top <= bottom, and an inverted frame simply has no interior.
struct Frame {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
inline constexpr Frame kTitleFrame{60, 60, 260, 140};
inline Frame frame = kTitleFrame;

inline int CellIndex(int x, int y) { return kLatticeWidth * y + x; }

// One Jacobi step of the frame's interior from `current` into `next` with random rounding (a draw
// of 0 .. 3 for every cell from rt::DrawGroups, laid out as relax_kernels.h says; held cells
// ignore theirs), then the exchange.
void RelaxStep();
// The vector unit RelaxStep runs on (one not built or not run here gives Plain, the reference
// loop): the same results and the same draws. Set by the program's start.
void SetRelaxUnit(rt::VectorUnit unit);
rt::VectorUnit RelaxUnit();

// All bytes of both lattices to 0.
void ClearLattices();

// Module start-up: no lattices, the title frame.
void StartLattice();

}  // namespace laplace
