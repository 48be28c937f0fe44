// The wave tank's update methods built for every vector unit of the build (wave_rows.h).
#include "wave_kernels.h"

#define VECTOR_UNIT_BODY "wave_rows.h"
#include "for_each_vector_unit.h"

namespace wave {

const WaveKernels* VectorKernels(rt::VectorUnit unit) { return VECTOR_UNIT_OBJECT(unit, kWaveKernels); }

}  // namespace wave
