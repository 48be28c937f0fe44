// for_each_vector_unit.h - compiles one kernel source for every vector unit of the build. A
// source file defines VECTOR_UNIT_BODY as the header that holds its kernels, written once in
// GCC's vector types (vector_kit.h), and includes this header once: the body is then built in
// namespace sse2, avx2 and avx512 (x86-64, each under its target, for the processor to choose at
// run time) or simd128 (WebAssembly). VECTOR_UNIT_OBJECT(unit, name) then gives the address of
// `name` in the namespace of `unit`, or nullptr for a unit not built here (and for Plain).
//
// The body and the kit are included inside namespaces, so whatever they need from the standard
// library is included here first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "draw_lanes.h"
#include "runtime.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define VECTOR_UNIT_SSE2
namespace sse2 {
#include "vector_kit.h"
#include VECTOR_UNIT_BODY
}  // namespace sse2
#undef VECTOR_UNIT_SSE2

#pragma GCC push_options
#pragma GCC target("avx2,fma,popcnt")
#define VECTOR_UNIT_AVX2
namespace avx2 {
#include "vector_kit.h"
#include VECTOR_UNIT_BODY
}  // namespace avx2
#undef VECTOR_UNIT_AVX2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma,popcnt")
#define VECTOR_UNIT_AVX512
namespace avx512 {
#include "vector_kit.h"
#include VECTOR_UNIT_BODY
}  // namespace avx512
#undef VECTOR_UNIT_AVX512
#pragma GCC pop_options

#define VECTOR_UNIT_OBJECT(unit, name)                \
  ((unit) == rt::VectorUnit::Sse2     ? &sse2::name   \
   : (unit) == rt::VectorUnit::Avx2   ? &avx2::name   \
   : (unit) == rt::VectorUnit::Avx512 ? &avx512::name \
                                      : static_cast<decltype(&sse2::name)>(nullptr))

#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>

#define VECTOR_UNIT_SIMD128
namespace simd128 {
#include "vector_kit.h"
#include VECTOR_UNIT_BODY
}  // namespace simd128
#undef VECTOR_UNIT_SIMD128

#define VECTOR_UNIT_OBJECT(unit, name) \
  ((unit) == rt::VectorUnit::Simd128 ? &simd128::name : static_cast<decltype(&simd128::name)>(nullptr))

#else
#define VECTOR_UNIT_OBJECT(unit, name) nullptr
#endif
