// The vector units: which are built into this program and which this processor runs.
#include "machine_parts.h"
#include "runtime.h"

namespace rt {

const char* VectorUnitName(VectorUnit unit) {
  switch (unit) {
    case VectorUnit::Plain:
      return "plain";
    case VectorUnit::Sse2:
      return "SSE2";
    case VectorUnit::Avx2:
      return "AVX2";
    case VectorUnit::Avx512:
      return "AVX-512";
    case VectorUnit::Simd128:
      return "SIMD128";
  }
  // Reached only by a value that matches none of the cases, such as one cast from an integer.
  return "?";
}

bool VectorUnitRuns(VectorUnit unit) {
  switch (unit) {
    case VectorUnit::Plain:
      return true;
#if defined(__x86_64__)
    case VectorUnit::Sse2:
      return true;
    case VectorUnit::Avx2:
      // Fills the data the feature tests read; runUnit's initialiser already gets here before
      // main.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("popcnt");
    case VectorUnit::Avx512:
      __builtin_cpu_init();
      // One missing subset refuses the unit: a processor with avx512f but no avx512vl gets false.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("popcnt");
#elif defined(__wasm_simd128__)
    case VectorUnit::Simd128:
      return true;
#endif
    // Units of another target land here, such as Simd128 on x86-64.
    default:
      return false;
  }
}

VectorUnit WidestVectorUnit() {
  // The first unit that runs wins, so wider ones must come first.
  for (VectorUnit unit : {VectorUnit::Avx512, VectorUnit::Avx2, VectorUnit::Sse2, VectorUnit::Simd128}) {
    if (VectorUnitRuns(unit)) return unit;
  }
  return VectorUnit::Plain;
}

namespace {
VectorUnit runUnit = WidestVectorUnit();
}  // namespace

// A refused unit gives Plain, not the next widest: Avx512 asked for on an AVX2-only processor runs
// plain.
void SetRunUnit(VectorUnit unit) { runUnit = VectorUnitRuns(unit) ? unit : VectorUnit::Plain; }
VectorUnit RunUnit() { return runUnit; }

namespace internal {
// Detects afresh, dropping any SetRunUnit choice.
void ResetRunUnit() { runUnit = WidestVectorUnit(); }
}  // namespace internal

}  // namespace rt
