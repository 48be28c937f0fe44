// vector_kit.h - the vector types and the few operations of the lattice kernels that GCC's
// vector extensions do not spell, for one vector unit. No include guard: for_each_vector_unit.h
// includes it once for each unit, inside that unit's namespace and target region, with one of
// VECTOR_UNIT_SSE2, VECTOR_UNIT_AVX2, VECTOR_UNIT_AVX512 or VECTOR_UNIT_SIMD128 defined.

#if defined(VECTOR_UNIT_AVX512)
inline constexpr int kVectorBytes = 64;
#elif defined(VECTOR_UNIT_AVX2)
inline constexpr int kVectorBytes = 32;
#else
inline constexpr int kVectorBytes = 16;
#endif

// Full vectors, and the narrower ones whose elements widen into a full vector.
typedef uint8_t U8 __attribute__((vector_size(kVectorBytes)));
typedef int8_t I8 __attribute__((vector_size(kVectorBytes)));
typedef int16_t I16 __attribute__((vector_size(kVectorBytes)));
typedef uint16_t U16 __attribute__((vector_size(kVectorBytes)));
typedef int32_t I32 __attribute__((vector_size(kVectorBytes)));
typedef uint32_t U32 __attribute__((vector_size(kVectorBytes)));
typedef int64_t I64 __attribute__((vector_size(kVectorBytes)));
typedef uint64_t U64 __attribute__((vector_size(kVectorBytes)));
typedef float F32 __attribute__((vector_size(kVectorBytes)));
typedef double F64 __attribute__((vector_size(kVectorBytes)));
typedef uint8_t U8Half __attribute__((vector_size(kVectorBytes / 2)));
typedef int8_t I8Half __attribute__((vector_size(kVectorBytes / 2)));
typedef uint8_t U8Quarter __attribute__((vector_size(kVectorBytes / 4)));
typedef uint8_t U8Eighth __attribute__((vector_size(kVectorBytes / 8)));
typedef float F32Half __attribute__((vector_size(kVectorBytes / 2)));
typedef int32_t I32Half __attribute__((vector_size(kVectorBytes / 2)));

template <class V>
inline constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(V{}[0]));

template <class V>
inline V Load(const void* from) {
  V v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
template <class V>
inline void Store(void* to, V v) {
  std::memcpy(to, &v, sizeof v);
}
// The low (kPart 0) or high (kPart 1) half of a vector's lanes.
template <int kPart, class Full, std::size_t... kLane>
inline auto HalfOf(Full v, std::index_sequence<kLane...>) {
  return __builtin_shufflevector(v, v, (kPart * sizeof...(kLane) + kLane)...);
}
template <int kPart, class Full>
inline auto HalfOf(Full v) {
  return HalfOf<kPart>(v, std::make_index_sequence<kLanes<Full> / 2>{});
}
// The lanes of `low`, then those of `high`.
template <class Half, std::size_t... kLane>
inline auto Concatenate(Half low, Half high, std::index_sequence<kLane...>) {
  return __builtin_shufflevector(low, high, kLane...);
}
template <class Half>
inline auto Concatenate(Half low, Half high) {
  return Concatenate(low, high, std::make_index_sequence<2 * kLanes<Half>>{});
}

// Whether a shift of a vector by a vector of counts is one instruction (else one lane at a time).
#if defined(VECTOR_UNIT_AVX512) || defined(VECTOR_UNIT_AVX2)
inline constexpr bool kHasLaneShifts = true;
#else
inline constexpr bool kHasLaneShifts = false;
#endif

// |x| and m with the sign of x (0 where x is 0) in 16-bit lanes, where the unit has them in one
// instruction each (kHasSignedMagnitude; AVX2: SSE2 has neither, AVX-512 no sign). The others
// declare them only so that their callers can name them.
#if defined(VECTOR_UNIT_AVX2)
inline constexpr bool kHasSignedMagnitude = true;
inline I16 Magnitude(I16 x) { return (I16)_mm256_abs_epi16((__m256i)x); }
inline I16 WithSignOf(I16 m, I16 x) { return (I16)_mm256_sign_epi16((__m256i)m, (__m256i)x); }
#else
inline constexpr bool kHasSignedMagnitude = false;
I16 Magnitude(I16 x);
I16 WithSignOf(I16 m, I16 x);
#endif

// Bytes widened into 16-bit lanes as they are read (kLanes<I16> bytes), and into 32-bit lanes
// (kLanes<I32> bytes); 4-byte reals into 8-byte ones.
inline I16 LoadWidened(const int8_t* from) {
#if defined(VECTOR_UNIT_AVX512)
  return (I16)_mm512_cvtepi8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
#elif defined(VECTOR_UNIT_AVX2)
  return (I16)_mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#elif defined(VECTOR_UNIT_SIMD128)
  return (I16)wasm_i16x8_load8x8(from);
#else
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
  return (I16)_mm_srai_epi16(_mm_unpacklo_epi8(b, b), 8);
#endif
}
inline I16 LoadWidened(const uint8_t* from) {
#if defined(VECTOR_UNIT_AVX512)
  return (I16)_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
#elif defined(VECTOR_UNIT_AVX2)
  return (I16)_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#elif defined(VECTOR_UNIT_SIMD128)
  return (I16)wasm_u16x8_load8x8(from);
#else
  return (I16)_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)), _mm_setzero_si128());
#endif
}
inline I16 LoadWidened(const int16_t* from) { return Load<I16>(from); }
inline I32 LoadWidenedToI32(const uint8_t* from) {
#if defined(VECTOR_UNIT_AVX512)
  // Zero-masked: see WidenHalf.
  return (I32)_mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#elif defined(VECTOR_UNIT_AVX2)
  return (I32)_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
#elif defined(VECTOR_UNIT_SIMD128)
  return (I32)wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(wasm_v128_load32_zero(from)));
#else
  int32_t four;
  std::memcpy(&four, from, sizeof four);
  const __m128i zero = _mm_setzero_si128();
  return (I32)_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
#endif
}

// 4-byte reals and 32-bit integers of the low (kPart 0) or high (kPart 1) half of a vector as
// 8-byte reals, and two vectors of 8-byte reals rounded back into one of 4-byte reals.
template <int kPart>
inline F64 WidenHalf(F32 v) {
#if defined(VECTOR_UNIT_AVX512)
  // The zero-masked forms throughout: the plain ones trip GCC 12's warning of an uninitialised
  // value in its own headers.
  return (F64)_mm512_maskz_cvtps_pd(0xFF, (__m256)HalfOf<kPart>(v));
#elif defined(VECTOR_UNIT_AVX2)
  return (F64)_mm256_cvtps_pd(kPart == 0 ? _mm256_castps256_ps128((__m256)v) : _mm256_extractf128_ps((__m256)v, 1));
#elif defined(VECTOR_UNIT_SIMD128)
  return (F64)wasm_f64x2_promote_low_f32x4(kPart == 0 ? (v128_t)v : wasm_i64x2_shuffle((v128_t)v, (v128_t)v, 1, 1));
#else
  return (F64)_mm_cvtps_pd(kPart == 0 ? (__m128)v : _mm_movehl_ps((__m128)v, (__m128)v));
#endif
}
template <int kPart>
inline F64 WidenHalf(I32 v) {
#if defined(VECTOR_UNIT_AVX512)
  return (F64)_mm512_maskz_cvtepi32_pd(0xFF, (__m256i)HalfOf<kPart>(v));
#elif defined(VECTOR_UNIT_AVX2)
  return (F64)_mm256_cvtepi32_pd(kPart == 0 ? _mm256_castsi256_si128((__m256i)v)
                                            : _mm256_extracti128_si256((__m256i)v, 1));
#elif defined(VECTOR_UNIT_SIMD128)
  return (F64)wasm_f64x2_convert_low_i32x4(kPart == 0 ? (v128_t)v : wasm_i64x2_shuffle((v128_t)v, (v128_t)v, 1, 1));
#else
  return (F64)_mm_cvtepi32_pd(kPart == 0 ? (__m128i)v : _mm_shuffle_epi32((__m128i)v, 0xEE));
#endif
}
inline F32 NarrowPair(F64 low, F64 high) {
#if defined(VECTOR_UNIT_AVX512)
  return (F32)Concatenate((F32Half)_mm512_maskz_cvtpd_ps(0xFF, (__m512d)low),
                          (F32Half)_mm512_maskz_cvtpd_ps(0xFF, (__m512d)high));
#elif defined(VECTOR_UNIT_AVX2)
  return (F32)_mm256_set_m128(_mm256_cvtpd_ps((__m256d)high), _mm256_cvtpd_ps((__m256d)low));
#elif defined(VECTOR_UNIT_SIMD128)
  return (F32)wasm_i64x2_shuffle(wasm_f32x4_demote_f64x2_zero((v128_t)low), wasm_f32x4_demote_f64x2_zero((v128_t)high),
                                 0, 2);
#else
  return (F32)_mm_movelh_ps(_mm_cvtpd_ps((__m128d)low), _mm_cvtpd_ps((__m128d)high));
#endif
}

// a * b + c rounded once, for callers whose a * b is exact (so that it equals a * b + c rounded
// twice): where the unit has the instruction it runs on the multiplying pipes, leaving the adding
// ones free; a sum x + y is MultiplyAdd(x, 1, y).
inline F64 MultiplyAdd(F64 a, F64 b, F64 c) {
#if defined(VECTOR_UNIT_AVX512)
  return (F64)_mm512_fmadd_pd((__m512d)a, (__m512d)b, (__m512d)c);
#elif defined(VECTOR_UNIT_AVX2)
  return (F64)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c);
#else
  return a * b + c;
#endif
}
// Whether MultiplyAdd rounds once whatever a * b is, for callers that need that.
#if defined(VECTOR_UNIT_AVX512) || defined(VECTOR_UNIT_AVX2)
inline constexpr bool kMultiplyAddIsFused = true;
#else
inline constexpr bool kMultiplyAddIsFused = false;
#endif

// kLanes<F64> 4-byte reals from `from` as 8-byte reals, and back (rounded) into `to`.
inline F64 LoadWidenedReals(const float* from) {
#if defined(VECTOR_UNIT_AVX512)
  return (F64)_mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(from));  // zero-masked: see WidenHalf
#elif defined(VECTOR_UNIT_AVX2)
  return (F64)_mm256_cvtps_pd(_mm_loadu_ps(from));
#elif defined(VECTOR_UNIT_SIMD128)
  return (F64)wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(from));
#else
  return (F64)_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from))));
#endif
}
inline void StoreNarrowedReals(float* to, F64 v) {
#if defined(VECTOR_UNIT_AVX512)
  _mm256_storeu_ps(to, _mm512_maskz_cvtpd_ps(0xFF, (__m512d)v));
#elif defined(VECTOR_UNIT_AVX2)
  _mm_storeu_ps(to, _mm256_cvtpd_ps((__m256d)v));
#elif defined(VECTOR_UNIT_SIMD128)
  wasm_v128_store64_lane(to, wasm_f32x4_demote_f64x2_zero((v128_t)v), 0);
#else
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_castps_si128(_mm_cvtpd_ps((__m128d)v)));
#endif
}

// v as it is, held in a register: the compiler may not redo its making at each use instead.
template <class V>
inline V Held(V v) {
#if defined(__x86_64__)
  asm("" : "+x"(v));
#endif
  return v;
}

// 16-bit lanes stored as bytes, each brought into -128 .. 127 (saturated), or stored as they are.
inline void StoreNarrowed(int8_t* to, I16 v) {
#if defined(VECTOR_UNIT_AVX512)
  // Zero-masked: see WidenHalf.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm512_maskz_cvtsepi16_epi8(~0u, (__m512i)v));
#elif defined(VECTOR_UNIT_AVX2)
  const __m256i w = (__m256i)v;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_packs_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
#elif defined(VECTOR_UNIT_SIMD128)
  const int64_t low = wasm_i64x2_extract_lane(wasm_i8x16_narrow_i16x8((v128_t)v, (v128_t)v), 0);
  std::memcpy(to, &low, sizeof low);
#else
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packs_epi16((__m128i)v, (__m128i)v));
#endif
}
inline void StoreNarrowed(int16_t* to, I16 v) { Store(to, v); }
// Two vectors of 16-bit lanes, a's and then b's, narrowed likewise: one narrowing for both.
inline void StoreNarrowedPair(int8_t* to, I16 a, I16 b) {
#if defined(VECTOR_UNIT_AVX512)
  StoreNarrowed(to, a);
  StoreNarrowed(to + kLanes<I16>, b);
#elif defined(VECTOR_UNIT_AVX2)
  // The packing works in 128-bit halves: a's low, b's low, a's high, b's high.
  const __m256i packed = _mm256_packs_epi16((__m256i)a, (__m256i)b);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute4x64_epi64(packed, 0xD8));
#elif defined(VECTOR_UNIT_SIMD128)
  wasm_v128_store(to, wasm_i8x16_narrow_i16x8((v128_t)a, (v128_t)b));
#else
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packs_epi16((__m128i)a, (__m128i)b));
#endif
}
inline void StoreNarrowedPair(int16_t* to, I16 a, I16 b) {
  Store(to, a);
  Store(to + kLanes<I16>, b);
}

// (a + b + 1) div 2 in every byte, without overflow.
inline U8 AverageUp(U8 a, U8 b) {
#if defined(VECTOR_UNIT_AVX512)
  return (U8)_mm512_avg_epu8((__m512i)a, (__m512i)b);
#elif defined(VECTOR_UNIT_AVX2)
  return (U8)_mm256_avg_epu8((__m256i)a, (__m256i)b);
#elif defined(VECTOR_UNIT_SIMD128)
  return (U8)wasm_u8x16_avgr((v128_t)a, (v128_t)b);
#else
  return (U8)_mm_avg_epu8((__m128i)a, (__m128i)b);
#endif
}

// The bytes of each group of eight added up, into the group's 64-bit lane.
inline U64 SumBytesByEight(U8 v) {
#if defined(VECTOR_UNIT_AVX512)
  return (U64)_mm512_sad_epu8((__m512i)v, _mm512_setzero_si512());
#elif defined(VECTOR_UNIT_AVX2)
  return (U64)_mm256_sad_epu8((__m256i)v, _mm256_setzero_si256());
#elif defined(VECTOR_UNIT_SIMD128)
  const U64 fours = (U64)wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16((v128_t)v));
  return (fours & 0xFFFFFFFFu) + (fours >> 32);
#else
  return (U64)_mm_sad_epu8((__m128i)v, _mm_setzero_si128());
#endif
}

// a[2i] * b[2i] + a[2i + 1] * b[2i + 1] in 32-bit lane i.
inline I32 MultiplyAddPairs(I16 a, I16 b) {
#if defined(VECTOR_UNIT_AVX512)
  return (I32)_mm512_madd_epi16((__m512i)a, (__m512i)b);
#elif defined(VECTOR_UNIT_AVX2)
  return (I32)_mm256_madd_epi16((__m256i)a, (__m256i)b);
#elif defined(VECTOR_UNIT_SIMD128)
  return (I32)wasm_i32x4_dot_i16x8((v128_t)a, (v128_t)b);
#else
  return (I32)_mm_madd_epi16((__m128i)a, (__m128i)b);
#endif
}

// The lanes added up (each lane's value a whole number that fits 63 bits).
template <class V>
inline int64_t SumOfLanes(V v) {
  int64_t sum = 0;
  for (int i = 0; i < kLanes<V>; ++i) sum += static_cast<int64_t>(v[i]);
  return sum;
}

// 0, 1, 2, ... in the lanes.
template <class V, std::size_t... kLane>
inline V LaneNumbers(std::index_sequence<kLane...>) {
  return V{static_cast<decltype(V{}[0])>(kLane)...};
}
template <class V>
inline V LaneNumbers() {
  return LaneNumbers<V>(std::make_index_sequence<kLanes<V>>{});
}

// (p + q + r) div 4 for p, q <= 254 and r = 2 r1 + r0 (r0, r1 each 0 or 1), in bytes: the
// rounding-up average of p and q is (p + q + r0) div 2 but where p + q is odd and r0 is 0, and
// (h + r1) div 2 is the same average less one where h + r1 is odd. The relaxation steps' mean of
// four 7-bit neighbours with a rounding offset.
inline U8 QuarterOfSum(U8 p, U8 q, U8 r0, U8 r1) {
  const U8 h = AverageUp(p, q) - ((p ^ q) & (r0 ^ 1));
  return AverageUp(h, r1) - ((h ^ r1) & 1);
}

// Bit i set where byte i has its top bit set.
inline uint64_t TopBits(U8 v) {
#if defined(VECTOR_UNIT_AVX512)
  return _mm512_movepi8_mask((__m512i)v);
#elif defined(VECTOR_UNIT_AVX2)
  return static_cast<uint32_t>(_mm256_movemask_epi8((__m256i)v));
#elif defined(VECTOR_UNIT_SIMD128)
  return wasm_i8x16_bitmask((v128_t)v);
#else
  return static_cast<uint32_t>(_mm_movemask_epi8((__m128i)v));
#endif
}

// Sixteen bytes chosen from `table` by `index` (0 .. 15; 0x80 gives 0), where the unit has a byte
// shuffle. SSE2 has none: its kernels take another way (kHasByteShuffle), and the declaration
// only lets them name it.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
#if defined(VECTOR_UNIT_SSE2)
inline constexpr bool kHasByteShuffle = false;
Bytes16 ShuffleBytes(Bytes16 table, Bytes16 index);
#else
inline constexpr bool kHasByteShuffle = true;
inline Bytes16 ShuffleBytes(Bytes16 table, Bytes16 index) {
#if defined(VECTOR_UNIT_SIMD128)
  return (Bytes16)wasm_i8x16_swizzle((v128_t)table, (v128_t)index);
#else
  return (Bytes16)_mm_shuffle_epi8((__m128i)table, (__m128i)index);
#endif
}
#endif

// Bit i set where byte i of the sixteen has its top bit set.
inline unsigned TopBits16(Bytes16 v) {
#if defined(VECTOR_UNIT_SIMD128)
  return wasm_i8x16_bitmask((v128_t)v);
#else
  return static_cast<unsigned>(_mm_movemask_epi8((__m128i)v));
#endif
}

// The lattice steps' draws in this unit's registers (rt::DrawGroups<U64>).
#include "draw_groups.h"
