// kernel_units.h - the kernel families a program links and the vector unit each one steps on.
// Every family registers its unit setter as the program loads; the program's start sets the run's
// unit on all of them at once. Each family counts its kernel calls per unit (not per cell), so
// that a run can tell which path it took.
#pragma once

#include <cstdint>
#include <iterator>

#include "runtime.h"

namespace kernel_units {

inline constexpr int kUnits = static_cast<int>(std::size(rt::kVectorUnits));

struct Family {
  const char* name = nullptr;
  void (*setUnit)(rt::VectorUnit) = nullptr;
  uint64_t calls[kUnits] = {};
};

// At namespace scope in the family's source: Family* const family = Register("wave", SetWaveUnit);
Family* Register(const char* name, void (*setUnit)(rt::VectorUnit));

inline void Count(Family* family, rt::VectorUnit unit) { ++family->calls[static_cast<int>(unit)]; }

// The unit of every registered family (each falls back to Plain where it has no kernels for it).
void SetUnit(rt::VectorUnit unit);

int FamilyCount();
const Family& FamilyAt(int index);
void ResetCounts();

// One line for each family and unit it ran on: "NAME UNIT CALLS".
void WriteCounts(const char* path);

}  // namespace kernel_units
