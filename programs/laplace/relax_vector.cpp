// laplace's relaxation step and its figures built for every vector unit of the build (relax_rows.h).
#include "relax_kernels.h"

#define VECTOR_UNIT_BODY "relax_rows.h"
#include "for_each_vector_unit.h"

namespace laplace {

const RelaxKernels* VectorKernels(rt::VectorUnit unit) { return VECTOR_UNIT_OBJECT(unit, kRelaxKernels); }

}  // namespace laplace
