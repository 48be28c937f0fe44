// laplace's relaxation step built for every vector unit of the build (relax_rows.h).
#include "relax_kernels.h"

#define VECTOR_UNIT_BODY "relax_rows.h"
#include "for_each_vector_unit.h"

namespace laplace {

RelaxInterior VectorKernel(rt::VectorUnit unit) {
  const RelaxInterior* kernel = VECTOR_UNIT_OBJECT(unit, kRelaxInterior);
  return kernel != nullptr ? *kernel : nullptr;
}

}  // namespace laplace
