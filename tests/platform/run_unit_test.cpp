// The run's unit: what the programs' kernels step on, apart from the unit the draws run on.
#include <gtest/gtest.h>

#include "runtime.h"
#include "testing.h"

namespace {

TEST(RunUnit, StartsWidestFallsBackToPlainAndIsNotTheDrawsUnit) {
  platform::StartHeadlessForTest();
  EXPECT_EQ(rt::RunUnit(), rt::WidestVectorUnit());
  for (const rt::VectorUnit unit : rt::kVectorUnits) {
    SCOPED_TRACE(rt::VectorUnitName(unit));
    rt::SetRunUnit(unit);
    EXPECT_EQ(rt::RunUnit(), rt::VectorUnitRuns(unit) ? unit : rt::VectorUnit::Plain);
  }
  // A test or benchmark that moves the draws alone leaves the kernels' unit where the run set it.
  rt::SetRunUnit(rt::WidestVectorUnit());
  rt::SetRandomUnit(rt::VectorUnit::Plain);
  EXPECT_EQ(rt::RunUnit(), rt::WidestVectorUnit());
  rt::SetRunUnit(rt::VectorUnit::Plain);
  platform::StartHeadlessForTest();
  EXPECT_EQ(rt::RunUnit(), rt::WidestVectorUnit());
}

}  // namespace
