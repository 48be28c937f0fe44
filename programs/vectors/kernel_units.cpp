/*
 * Keeps the kernel families in a fixed table that Register fills and that SetUnit and the count
 * functions walk in registration order; entries never move, so the pointer handed back stays valid
 * for Count.
 */
#include "kernel_units.h"

#include <cstdio>
#include <cstdlib>

namespace kernel_units {

namespace {

// Constant-initialised, so that registrations made while the program loads find it ready.
constexpr int kMostFamilies = 8;
constinit Family families[kMostFamilies];
constinit int familyCount = 0;

}  // namespace

// The name is kept as a pointer, so its text must outlive the table; a ninth family aborts.
Family* Register(const char* name, void (*setUnit)(rt::VectorUnit)) {
  if (familyCount == kMostFamilies) {
    std::fprintf(stderr, "kernel_units: more than %d kernel families\n", kMostFamilies);
    std::abort();
  }
  Family* family = &families[familyCount++];
  family->name = name;
  family->setUnit = setUnit;
  return family;
}

void SetUnit(rt::VectorUnit unit) {
  for (int i = 0; i < familyCount; ++i) families[i].setUnit(unit);
}

int FamilyCount() { return familyCount; }
const Family& FamilyAt(int index) { return families[index]; }

void ResetCounts() {
  for (int i = 0; i < familyCount; ++i) {
    for (uint64_t& calls : families[i].calls) calls = 0;
  }
}

void WriteCounts(const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  for (int i = 0; i < familyCount; ++i) {
    for (int u = 0; u < kUnits; ++u) {
      // Count indexes calls by the unit's enum value, so kVectorUnits must list the units in that
      // order.
      if (families[i].calls[u] != 0) {
        std::fprintf(file, "%s %s %llu\n", families[i].name, rt::VectorUnitName(rt::kVectorUnits[u]),
                     static_cast<unsigned long long>(families[i].calls[u]));
      }
    }
  }
  std::fclose(file);
}

}  // namespace kernel_units
