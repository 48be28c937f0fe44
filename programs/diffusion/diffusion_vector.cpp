// The diffusion steps' row loops built for every vector unit of the build (diffusion_rows.h).
#include "diffusion_kernels.h"

#define VECTOR_UNIT_BODY "diffusion_rows.h"
#include "for_each_vector_unit.h"

namespace diffusion {

const DiffusionKernels* VectorKernels(rt::VectorUnit unit) { return VECTOR_UNIT_OBJECT(unit, kDiffusionKernels); }

}  // namespace diffusion
