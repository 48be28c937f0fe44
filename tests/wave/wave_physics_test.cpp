// Waves travel at the schemes' long-wave speeds: sqrt(1/2) = 0.71 cells a step with four
// neighbours, sqrt(3/4) = 0.87 with eight. A wrong stencil, divisor or sign shows as another speed
// (or as no travelling pulse at all).
//
// A plane pulse is followed rather than the ring from a single cell: in the plane the pulse keeps
// its height, while the ring's front thins out until the exact methods' truncation eats it.
#include <gtest/gtest.h>

#include <cmath>

#include "tank_fixture.h"

namespace wave {

namespace {

// (a, b): a along the direction of travel, b across it.
Cell& PlaneCell(WaveGrid& grid, bool alongY, int a, int b) { return alongY ? CellAt(grid, b, a) : CellAt(grid, a, b); }

}  // namespace

using PhysicsTest = TankTest;

TEST_F(PhysicsTest, PlanePulsesTravelAtTheLongWaveSpeed) {
  struct Case {
    int method;
    double speed;
  };
  const Case cases[] = {{0, std::sqrt(0.5)}, {1, std::sqrt(0.75)}, {2, std::sqrt(0.5)}, {3, std::sqrt(0.75)}};
  for (bool alongY : {false, true}) {
    const int length = alongY ? kTankHeight : kTankWidth;
    const int across = alongY ? kTankWidth : kTankHeight;
    const int start = length / 2 - 20;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << methodTable[c.method].name << (alongY ? " along y" : " along x"));
      SetUp();
      tank.amplitude = 0.0;
      // Damping out of the way: with it the crest runs a little ahead of the long-wave speed.
      tank.dampingDivisor = 16384;
      // A band at rest (both levels equal): it splits into two pulses running apart.
      for (int a = 1; a < length - 1; ++a) {
        const auto height = static_cast<Cell>(127 * std::exp(-(a - start) * (a - start) / 18.0));
        for (int b = 1; b < across - 1; ++b) {
          PlaneCell(gridA, alongY, a, b) = height;
          PlaneCell(gridB, alongY, a, b) = height;
        }
      }
      // The crest of the pulse running towards larger a, on the middle line: the centre of mass
      // of the cells around the highest one.
      auto crest = [&] {
        auto at = [&](int a) { return static_cast<int>(PlaneCell(*tank.current, alongY, a, across / 2)); };
        int where = start;
        for (int a = start + 1; a < length - 1; ++a) {
          if (at(a) > at(where)) where = a;
        }
        double mass = 0;
        double moment = 0;
        for (int a = where - 3; a <= where + 3; ++a) {
          if (at(a) > 0) {
            mass += at(a);
            moment += at(a) * a;
          }
        }
        return moment / mass;
      };
      for (int step = 0; step < 10; ++step) methodTable[c.method].step();
      const double early = crest();
      for (int step = 10; step < 30; ++step) methodTable[c.method].step();
      const double late = crest();
      EXPECT_NEAR((late - early) / 20.0, c.speed, 0.06) << "crest at " << early << " then " << late;
    }
  }
}

}  // namespace wave
