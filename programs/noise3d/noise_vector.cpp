// The noise model's step built for every vector unit of the build (noise_rows.h).
#include "noise_kernels.h"

#define VECTOR_UNIT_BODY "noise_rows.h"
#include "for_each_vector_unit.h"

namespace noise3d {

const NoiseKernels* VectorKernels(rt::VectorUnit unit) { return VECTOR_UNIT_OBJECT(unit, kNoiseKernels); }

}  // namespace noise3d
