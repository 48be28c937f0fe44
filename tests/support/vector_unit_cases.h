// vector_unit_cases.h - tests parameterised over the vector units: every unit this build compiles
// is a case, named after it; a case whose unit does not run on this processor skips.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime.h"

// The units whose kernels this build holds (for_each_vector_unit.h builds the same ones).
inline constexpr rt::VectorUnit kBuiltVectorUnits[] = {
    rt::VectorUnit::Plain,
#if defined(__x86_64__)
    rt::VectorUnit::Sse2,
    rt::VectorUnit::Avx2,
    rt::VectorUnit::Avx512,
#elif defined(__wasm_simd128__)
    rt::VectorUnit::Simd128,
#endif
};

inline std::string VectorUnitCaseName(const ::testing::TestParamInfo<rt::VectorUnit>& unit) {
  std::string name;
  for (const char* c = rt::VectorUnitName(unit.param); *c != '\0'; ++c) {
    if (*c != '-') name += *c;
  }
  return name;
}

#define INSTANTIATE_FOR_VECTOR_UNITS(Suite) \
  INSTANTIATE_TEST_SUITE_P(Units, Suite, ::testing::ValuesIn(kBuiltVectorUnits), VectorUnitCaseName)

// In SetUp: skips the case unless its unit runs here.
#define SKIP_UNLESS_VECTOR_UNIT_RUNS(unit) \
  if (!rt::VectorUnitRuns(unit)) GTEST_SKIP() << rt::VectorUnitName(unit) << " does not run here"
