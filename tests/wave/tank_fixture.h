// A fresh tank on two lattices of the test's own (no platform needed), generator at its start;
// UnitTankTest runs its steps on each vector unit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "runtime.h"
#include "draw_lanes.h"
#include "vector_unit_cases.h"
#include "wave_model.h"

namespace wave {

class TankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartWaveTank();
    rt::randomState = rt::kInitialRandomState;
    rt::drawLanes = rt::DrawLanesFromSeed(rt::kInitialDrawSeed);
    std::memset(&gridA, 0, sizeof gridA);
    std::memset(&gridB, 0, sizeof gridB);
    tank.current = &gridA;
    tank.previous = &gridB;
  }
  void TearDown() override {
    tank.current = nullptr;
    tank.previous = nullptr;
  }

  static Cell& Now(int x, int y) { return CellAt(*tank.current, x, y); }
  static Cell& Before(int x, int y) { return CellAt(*tank.previous, x, y); }

  static bool OnBorder(int x, int y) { return x == 0 || y == 0 || x == kTankWidth - 1 || y == kTankHeight - 1; }

  static int NonZeroCells(const WaveGrid& grid) {
    int count = 0;
    for (Cell c : grid.cells) count += c != 0;
    return count;
  }

  static inline WaveGrid gridA;
  static inline WaveGrid gridB;
};

// The same on each vector unit: the case's steps run there.
class UnitTankTest : public TankTest, public ::testing::WithParamInterface<rt::VectorUnit> {
 protected:
  void SetUp() override {
    SKIP_UNLESS_VECTOR_UNIT_RUNS(GetParam());
    TankTest::SetUp();
    SetWaveUnit(GetParam());
    rt::SetRandomUnit(GetParam());
    ASSERT_EQ(WaveUnit(), GetParam());
  }
};

}  // namespace wave
