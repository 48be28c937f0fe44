// The wave tank's figures in-process (built with each deliverable's settings): the energy of a
// tank at rest, of single displaced cells, and a step that leaves the rest at rest, on each vector
// unit, and each unit's sums against the plain loop's.
#include <gtest/gtest.h>

#include "tank_fixture.h"
#include "wave_figures.h"

namespace wave {
namespace {

using WaveFiguresTest = UnitTankTest;

TEST_P(WaveFiguresTest, ATankAtRestHasNoEnergyAndKeepsNone) {
  EXPECT_EQ(ComputeWaveEnergy().kinetic, 0);
  EXPECT_EQ(ComputeWaveEnergy().potential, 0);
  tank.amplitude = 0.0;
  for (const MethodEntry& method : methodTable) {
    method.step();
    EXPECT_EQ(ComputeWaveEnergy().kinetic + ComputeWaveEnergy().potential, 0) << method.name;
  }
}

TEST_P(WaveFiguresTest, EnergyOfSingleCells) {
  // A cell of 10 that was 0 a step before: 10^2 of motion, and 10^2 with each of its 4 neighbours.
  Now(20, 30) = 10;
  EXPECT_EQ(ComputeWaveEnergy().kinetic, 100);
  EXPECT_EQ(ComputeWaveEnergy().potential, 400);
  // Held there: no motion. Beside the rim the pair with the rim counts like any other.
  Before(20, 30) = 10;
  Now(1, 1) = -3;
  Before(1, 1) = -1;
  EXPECT_EQ(ComputeWaveEnergy().kinetic, 4);
  EXPECT_EQ(ComputeWaveEnergy().potential, 400 + 4 * 9);
  // Two equal neighbours share a pair that adds nothing.
  Now(21, 30) = 10;
  Before(21, 30) = 10;
  EXPECT_EQ(ComputeWaveEnergy().potential, 3 * 100 + 3 * 100 + 4 * 9);
}

TEST_P(WaveFiguresTest, TheLargestValuesFitTheSums) {
  // A checkerboard of +-127 moving to its opposite: every term at its largest.
  for (int x = 0; x < kTankWidth; ++x) {
    for (int y = 0; y < kTankHeight; ++y) {
      const Cell v = (x + y) % 2 == 0 ? 127 : -127;
      Now(x, y) = v;
      Before(x, y) = static_cast<Cell>(-v);
    }
  }
  const int64_t pairs = int64_t{kTankWidth - 1} * kTankHeight + int64_t{kTankHeight - 1} * kTankWidth;
  EXPECT_EQ(ComputeWaveEnergy().kinetic, int64_t{254} * 254 * kTankCells);
  EXPECT_EQ(ComputeWaveEnergy().potential, int64_t{254} * 254 * pairs);
}

TEST_P(WaveFiguresTest, TheMethodIndexFollowsTheMethod) {
  for (int k = 0; k < kMethodCount; ++k) {
    tank.method = methodTable[k].step;
    EXPECT_EQ(CurrentMethodIndex(), k);
  }
}

// Random levels over the whole range of a cell, and the same with only a few cells moved: the
// unit's sums equal the plain loop's exactly.
TEST_P(WaveFiguresTest, TheSumsEqualThePlainLoopsOnAnyLevels) {
  uint32_t seed = 99;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<Cell>(static_cast<int>((seed >> 12) % 256) - 128);
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < kTankCells; ++i) {
      gridA.cells[i] = next();
      gridB.cells[i] = round == 2 && i % 97 != 0 ? gridA.cells[i] : next();
    }
    if (round == 1) {
      // Every cell at an end of its range.
      for (int i = 0; i < kTankCells; ++i) gridA.cells[i] = static_cast<Cell>(gridA.cells[i] < 0 ? -128 : 127);
    }
    const WaveEnergy unit = ComputeWaveEnergy();
    SetWaveUnit(rt::VectorUnit::Plain);
    const WaveEnergy plain = ComputeWaveEnergy();
    SetWaveUnit(GetParam());
    EXPECT_EQ(unit.kinetic, plain.kinetic);
    EXPECT_EQ(unit.potential, plain.potential);
  }
}

INSTANTIATE_FOR_VECTOR_UNITS(WaveFiguresTest);

}  // namespace
}  // namespace wave
