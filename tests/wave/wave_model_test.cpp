// The wave tank's lattice arithmetic, sources, shields and stamp, for the deliverable this file is
// built with (wave100 or wave320 settings).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <iterator>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "draw_reference.h"
#include "tank_fixture.h"

namespace wave {

namespace {

constexpr bool kWave320 = TankSettings::kMirrored;

struct MethodCase {
  int index;
  int neighbours;
  bool random;
};
constexpr MethodCase kMethods[] = {{0, 4, true}, {1, 8, true}, {2, 4, false}, {3, 8, false}};

// The scheme written out cell by cell as it is defined: div truncating towards zero, the cells
// in the deliverable's order of visits. The random methods draw a line's r1 and r2 values before
// the line, in chunks of 32 cells, each one group of 16-bit units with r1 in the low bits and r2
// right above: first the line's last 32 cells where the line is no whole number of chunks (their
// draws stand where the chunks overlap), then the chunks from the line's first cell. A divisor that
// is no power of two up to 256 takes a group of r1 alone and draws r2 with rt::Random, 32 a chunk.
void ReferenceAdvance(const WaveGrid& cur, WaveGrid& next, int neighbours, bool random, int divisor,
                      ReferenceDraws& draws) {
  const int n = neighbours / 2;
  constexpr int kLineCells = (TankSettings::kColumnMajor ? kTankHeight : kTankWidth) - 2;
  int r2Bits = 0;
  while (r2Bits < 8 && (1 << r2Bits) < divisor) ++r2Bits;
  if ((1 << r2Bits) != divisor) r2Bits = 0;
  const int r1Bits = n == 2 ? 1 : 2;
  uint8_t r1Line[kLineCells];
  uint16_t r2Line[kLineCells];
  auto drawLine = [&] {
    if (!random) return;
    const int tail = kLineCells % 32 != 0 ? kLineCells - 32 : kLineCells;
    const auto chunk = [&](int first, int end) {
      uint16_t units[32];
      draws.Group16(r1Bits + r2Bits, units);
      for (int j = 0; j < 32; ++j) {
        const auto r2 =
            static_cast<uint16_t>(r2Bits != 0 ? units[j] >> r1Bits : rt::Random(static_cast<uint16_t>(divisor)));
        if (first + j < end) {
          r1Line[first + j] = static_cast<uint8_t>(units[j] & (n - 1));
          r2Line[first + j] = r2;
        }
      }
    };
    if (tail != kLineCells) chunk(tail, kLineCells);
    for (int first = 0; first + 32 <= kLineCells; first += 32) chunk(first, tail);
  };
  auto visit = [&](int x, int y) {
    int s = CellAt(cur, x, y - 1) + CellAt(cur, x + 1, y) + CellAt(cur, x, y + 1) + CellAt(cur, x - 1, y);
    if (neighbours == 8) {
      s +=
          CellAt(cur, x - 1, y - 1) + CellAt(cur, x + 1, y - 1) + CellAt(cur, x - 1, y + 1) + CellAt(cur, x + 1, y + 1);
    }
    const int p = CellAt(next, x, y);
    int t;
    int d;
    if (random) {
      const int k = (TankSettings::kColumnMajor ? y : x) - 1;
      const int r1 = r1Line[k];
      const int r2 = r2Line[k];
      if (s > 0) {
        t = (s + r1) / n - p;
        d = (t + r2) / divisor;
      } else {
        t = (s - r1) / n - p;
        d = (t - r2) / divisor;
      }
    } else {
      t = s / n - p;
      d = t / divisor;
    }
    t -= d;
    CellAt(next, x, y) = static_cast<Cell>(t > 127 ? 127 : t < kLowClamp ? kLowClamp : t);
  };
  if (TankSettings::kColumnMajor) {
    for (int x = 1; x < kTankWidth - 1; ++x) {
      drawLine();
      for (int y = 1; y < kTankHeight - 1; ++y) visit(x, y);
    }
  } else {
    for (int y = 1; y < kTankHeight - 1; ++y) {
      drawLine();
      for (int x = 1; x < kTankWidth - 1; ++x) visit(x, y);
    }
  }
}

// Interior cells from a fixed pseudo-random sequence over the whole cell range; borders 0.
void FillInterior(WaveGrid& grid, uint32_t seed) {
  for (int x = 1; x < kTankWidth - 1; ++x) {
    for (int y = 1; y < kTankHeight - 1; ++y) {
      seed = seed * 1664525u + 1013904223u;
      CellAt(grid, x, y) = static_cast<Cell>(static_cast<int>((seed >> 16) % 255) - 127);
    }
  }
}

}  // namespace

using StepTest = UnitTankTest;

TEST_P(StepTest, MatchesTheSchemeCellByCellForEveryMethodAndDivisor) {
  for (const MethodCase& m : kMethods) {
    // 2 to 64 are what the keys give, and the vector units take every power of two to 256; 3 and
    // 16384 take the general division and, under the random methods, draws of a byte and of 16
    // bits.
    for (const int16_t divisor : std::initializer_list<int16_t>{2, 4, 8, 16, 32, 64, 128, 256, 3, 16384}) {
      SCOPED_TRACE(::testing::Message() << methodTable[m.index].name << " divisor " << divisor);
      SetUp();
      tank.amplitude = 0.0;
      tank.dampingDivisor = divisor;
      FillInterior(gridA, static_cast<uint32_t>(11 + divisor));
      FillInterior(gridB, static_cast<uint32_t>(97 + divisor));
      static WaveGrid expectedOld;
      static WaveGrid expectedNew;
      expectedOld = gridA;
      expectedNew = gridB;
      const uint64_t startState = rt::randomState;
      ReferenceDraws draws;
      ReferenceAdvance(expectedOld, expectedNew, m.neighbours, m.random, divisor, draws);
      const uint64_t endState = rt::randomState;
      rt::randomState = startState;

      methodTable[m.index].step();

      // The new level is now current; the level that was current became previous.
      EXPECT_EQ(tank.current, &gridB);
      EXPECT_EQ(tank.previous, &gridA);
      EXPECT_EQ(rt::randomState, endState) << "serial draws only for a divisor no power of two";
      EXPECT_TRUE(SameLanes(rt::drawLanes, draws.Lanes())) << "the draws of every line, none otherwise";
      int differing = 0;
      for (int i = 0; i < kTankCells; ++i) {
        differing += tank.current->cells[i] != expectedNew.cells[i];
        differing += tank.previous->cells[i] != expectedOld.cells[i];
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST_P(StepTest, FieldAtRestStaysAtRestUnderEveryMethod) {
  for (const MethodCase& m : kMethods) {
    SCOPED_TRACE(methodTable[m.index].name);
    SetUp();
    tank.amplitude = 0.0;
    for (int step = 0; step < 5; ++step) methodTable[m.index].step();
    EXPECT_EQ(NonZeroCells(gridA) + NonZeroCells(gridB), 0);
  }
}

TEST_P(StepTest, WorkedValuesOfOneExactFourNeighbourStepFromTheCentreImpulse) {
  Now(50, 50) = 127;
  StepFour();
  EXPECT_EQ(Now(50, 49), 62);
  EXPECT_EQ(Now(51, 50), 62);
  EXPECT_EQ(Now(50, 51), 62);
  EXPECT_EQ(Now(49, 50), 62);
  EXPECT_EQ(Now(50, 50), 0);
  EXPECT_EQ(NonZeroCells(*tank.current), 4);  // the sources wrote sin 0 = 0
  EXPECT_EQ(Before(50, 50), 127);
  EXPECT_DOUBLE_EQ(tank.phase, 0.5);
}

// One cell (20, 20) with chosen neighbours and earlier value under StepFour (n = 2).
TEST_P(StepTest, TruncationAndClampsOfTheExactStep) {
  struct Case {
    int north, east, south, west, earlier;
    int16_t divisor;
    int stored100, stored320;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0, 32, 1, 1},                    // 3 div 2 = 1
      {-1, -1, -1, 0, 0, 32, -1, -1},               // -3 div 2 = -1, not -2
      {-63, -63, 0, 0, 0, 32, -62, -62},            // t = -63, d = -63 div 32 = -1
      {100, 100, 100, 100, 0, 64, 127, 127},        // 197 clamps to 127
      {-100, -100, -100, -100, 0, 64, -127, -128},  // -197 clamps
      {-64, -64, -65, -65, 0, 64, -127, -127},      // t = -129, d = -2: exactly -127 stays
      {-65, -65, -65, -65, 0, 64, -127, -128},      // t = -130, d = -2: -128 is in wave320's range
      {10, 10, 10, 10, 30, 32, -10, -10},           // t = 20 - 30
      {0, 0, 0, 0, -7, 3, 5, 5},                    // a divisor that is no power of two: 7 - 7 div 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.north << " " << c.east << " " << c.south << " " << c.west << " p "
                                      << c.earlier << " D " << c.divisor);
    SetUp();
    tank.amplitude = 0.0;
    tank.dampingDivisor = c.divisor;
    Now(20, 19) = static_cast<Cell>(c.north);
    Now(21, 20) = static_cast<Cell>(c.east);
    Now(20, 21) = static_cast<Cell>(c.south);
    Now(19, 20) = static_cast<Cell>(c.west);
    Before(20, 20) = static_cast<Cell>(c.earlier);
    StepFour();
    EXPECT_EQ(Now(20, 20), kWave320 ? c.stored320 : c.stored100);
  }
}

// Many isolated spots, each a cell at 1 (or -1) in `current` whose four neighbours, at 6 (or -6)
// in `previous`, see s = 1 (or -1): their t has the other sign of s. The damping offset then
// takes the sign of s and, for every draw, the quotient is 0.
TEST_P(StepTest, RandomOffsetsTakeTheSignOfTheSum) {
  struct Case {
    int spot, earlier;
    std::set<int> allowed;
  };
  const Case cases[] = {{1, 6, {-6, -5}}, {-1, -6, {5, 6}}};
  for (int index : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << methodTable[index].name << " spot " << c.spot);
      SetUp();
      tank.amplitude = 0.0;
      tank.dampingDivisor = 32;
      std::vector<std::pair<int, int>> targets;
      for (int x = 3; x < kTankWidth - 3; x += 5) {
        for (int y = 3; y < kTankHeight - 3; y += 5) {
          Now(x, y) = static_cast<Cell>(c.spot);
          for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
            Before(x + dx, y + dy) = static_cast<Cell>(c.earlier);
            targets.emplace_back(x + dx, y + dy);
          }
        }
      }
      methodTable[index].step();
      std::set<int> seen;
      for (auto [x, y] : targets) {
        seen.insert(Now(x, y));
        ASSERT_TRUE(c.allowed.count(Now(x, y))) << "(" << x << ", " << y << ") = " << int(Now(x, y));
      }
      EXPECT_EQ(seen, c.allowed) << "the rounding of s div n is random";
    }
  }
}

TEST_P(StepTest, BordersStayZeroUnderStepsSourcesShieldsAndStamps) {
  tank.amplitude = 128.0;
  for (const int16_t mode : std::initializer_list<int16_t>{0, 1, 2}) {
    tank.shieldMode = mode;
    for (const MethodCase& m : kMethods) {
      tank.method = methodTable[m.index].step;
      for (int step = 0; step < 8; ++step) {
        for (auto [x, y] : {std::pair{0, 0},
                            {kTankWidth - 1, 0},
                            {0, kTankHeight - 1},
                            {kTankWidth - 1, kTankHeight - 1},
                            {kTankWidth / 2, 1},
                            {1, kTankHeight / 2}}) {
          StampDisc(static_cast<int16_t>(x), static_cast<int16_t>(y), 31);
        }
        tank.method();
      }
    }
  }
  int borderNonZero = 0;
  int interiorNonZero = 0;
  for (int x = 0; x < kTankWidth; ++x) {
    for (int y = 0; y < kTankHeight; ++y) {
      (OnBorder(x, y) ? borderNonZero : interiorNonZero) += Now(x, y) != 0 || Before(x, y) != 0;
    }
  }
  EXPECT_EQ(borderNonZero, 0);
  EXPECT_GT(interiorNonZero, 100);
}

// Eighty steps of each method with the sources, the ring shield and stamps on the way, on the
// unit and on the plain loops from the same start: both levels equal after every step.
TEST_P(StepTest, EveryStepEqualsThePlainLoopsOverARun) {
  static WaveGrid plainA;
  static WaveGrid plainB;
  for (const MethodCase& m : kMethods) {
    for (const int16_t divisor : std::initializer_list<int16_t>{2, 32, 64}) {
      SCOPED_TRACE(::testing::Message() << methodTable[m.index].name << " divisor " << divisor);
      SetUp();
      tank.dampingDivisor = divisor;
      tank.shieldMode = 2;
      FillInterior(gridA, 5);
      FillInterior(gridB, 6);
      plainA = gridA;
      plainB = gridB;
      WaveTank plain = tank;
      plain.current = &plainA;
      plain.previous = &plainB;
      WaveTank onUnit = tank;
      rt::DrawLaneState plainLanes = rt::drawLanes;
      rt::DrawLaneState unitLanes = rt::drawLanes;
      for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE(step);
        const auto run = [&m, step](WaveTank& state, rt::DrawLaneState& lanes, rt::VectorUnit unit) {
          tank = state;
          rt::drawLanes = lanes;
          SetWaveUnit(unit);
          methodTable[m.index].step();
          if (step % 20 == 10) StampDisc(static_cast<int16_t>(30 + step), 40, 9);
          state = tank;
          lanes = rt::drawLanes;
        };
        run(plain, plainLanes, rt::VectorUnit::Plain);
        run(onUnit, unitLanes, GetParam());
        ASSERT_TRUE(SameLanes(unitLanes, plainLanes));
        ASSERT_EQ(std::memcmp(plain.current, onUnit.current, kGridBytes), 0);
        ASSERT_EQ(std::memcmp(plain.previous, onUnit.previous, kGridBytes), 0);
      }
      tank = onUnit;
    }
  }
}

INSTANTIATE_FOR_VECTOR_UNITS(StepTest);

using SourceTest = TankTest;

TEST_F(SourceTest, SourceValueIsTheTruncatedSineTimesAmplitude) {
  struct Case {
    double phase, amplitude;
    int value;
  };
  const double half = std::numbers::pi / 2;
  const Case cases[] = {
      {0.0, 127.0, 0},         {half, 127.0, 127}, {3 * half, 127.0, -127}, {half, 128.0, kWave320 ? -128 : 128},
      {3 * half, 128.0, -128}, {0.3, 127.0, 37},   {-0.3, 127.0, -37},  // 37.53 and -37.53 cut towards 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "phase " << c.phase << " amplitude " << c.amplitude);
    SetUp();
    tank.phase = c.phase;
    tank.amplitude = c.amplitude;
    tank.pulsation = 0.25;
    ApplySources();
    const int a = kWave320 ? Now(50, 40) : Now(40, 50);
    const int b = kWave320 ? Now(50, 60) : Now(60, 50);
    EXPECT_EQ(a, c.value);
    EXPECT_EQ(b, c.value);
    EXPECT_EQ(NonZeroCells(*tank.current), c.value == 0 ? 0 : 2);
    EXPECT_DOUBLE_EQ(tank.phase, c.phase + 0.25);
  }
}

TEST_F(SourceTest, ZeroAmplitudeHoldsThePhaseAndLeavesTheSourceCellsToTheWave) {
  tank.phase = 1.0;
  tank.amplitude = 0.0;
  const int su = kWave320 ? 50 : 40;
  const int sv = kWave320 ? 40 : 50;
  Now(su, sv) = 33;
  ApplySources();
  EXPECT_EQ(tank.phase, 1.0);
  EXPECT_EQ(Now(su, sv), 33);
  tank.amplitude = 100.0;
  ApplySources();
  EXPECT_EQ(Now(su, sv), static_cast<int>(std::sin(1.0) * 100.0));  // resumes from the phase it had
  EXPECT_DOUBLE_EQ(tank.phase, 1.5);
}

using ShieldTest = TankTest;

TEST_F(ShieldTest, ShieldModesZeroTheirCellsOnly) {
  // Cells of the scene as wave100 has them; wave320 holds them mirrored.
  std::set<std::pair<int, int>> wall;
  for (int u = 30; u <= 70; ++u) wall.insert({u, 70});
  std::set<std::pair<int, int>> ring;
  for (int k = 0; k <= 1000; ++k) {
    const double t = k * 0.01;
    ring.insert({static_cast<int>(std::sin(t) * 40 + 50), static_cast<int>(std::cos(t) * 40 + 50)});
  }
  ASSERT_EQ(wall.size(), 41u);
  ASSERT_TRUE(ring.count({50, 90}) && ring.count({89, 50}));

  struct Case {
    int16_t mode;
    const std::set<std::pair<int, int>>* zeroed;
  };
  const std::set<std::pair<int, int>> none;
  for (const Case& c : {Case{0, &none}, Case{1, &wall}, Case{2, &ring}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    SetUp();
    for (int x = 1; x < kTankWidth - 1; ++x)
      for (int y = 1; y < kTankHeight - 1; ++y) Now(x, y) = 9;
    tank.shieldMode = c.mode;
    ApplyShield();
    int wrong = 0;
    for (int x = 1; x < kTankWidth - 1; ++x) {
      for (int y = 1; y < kTankHeight - 1; ++y) {
        const std::pair<int, int> scene = kWave320 ? std::pair{y, x} : std::pair{x, y};
        wrong += Now(x, y) != (c.zeroed->count(scene) ? 0 : 9);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(kTankCells - NonZeroCells(*tank.current),
              2 * (kTankWidth + kTankHeight) - 4 + static_cast<int>(c.zeroed->size()));
  }
}

TEST_F(ShieldTest, EveryStepShieldsAndSwitchingOffRestoresNothing) {
  auto sceneCell = [](int u, int v) -> Cell& { return kWave320 ? Now(v, u) : Now(u, v); };
  for (int x = 1; x < kTankWidth - 1; ++x)
    for (int y = 1; y < kTankHeight - 1; ++y) Now(x, y) = 60;
  tank.shieldMode = 2;
  tank.phase = std::numbers::pi / 2;
  StepFour();
  EXPECT_EQ(sceneCell(40, 50), 127);
  EXPECT_EQ(sceneCell(60, 50), 127);
  EXPECT_EQ(sceneCell(50, 90), 0);
  EXPECT_EQ(sceneCell(89, 50), 0);
  EXPECT_NE(sceneCell(50, 80), 0);  // inside the ring the wave goes on
  tank.shieldMode = 0;
  StepFour();  // the zeroed cells take part in the wave again
  EXPECT_NE(sceneCell(50, 90), 0);
}

using StampTest = TankTest;

void Stamp(int cx, int cy, int r) {
  StampDisc(static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(r));
}

TEST_F(StampTest, DiscSizesAndHeights) {
  struct Case {
    int radius, cells, centre;
  };
  // Centre heights are wave100's bump 2 * d^2; wave320 stamps a plateau at 127.
  const Case cases[] = {{1, 0, 0}, {2, 1, 2}, {3, 1, 2}, {4, 9, 8}, {10, 69, 50}, {31, 697, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius);
    SetUp();
    Stamp(50, 50, c.radius);
    EXPECT_EQ(NonZeroCells(*tank.current), c.cells);
    if (c.cells > 0) {
      EXPECT_EQ(Now(50, 50), kWave320 ? 127 : c.centre);
    }
    EXPECT_EQ(NonZeroCells(*tank.previous), 0);
  }
}

TEST_F(StampTest, RadiusTenProfileAndRepeatedStamps) {
  Stamp(50, 50, 10);
  if constexpr (kWave320) {
    for (auto [x, y] : {std::pair{50, 50}, {51, 50}, {54, 48}, {46, 52}}) EXPECT_EQ(Now(x, y), 127);
    EXPECT_EQ(Now(55, 50), 0);
    Stamp(50, 50, 10);
    EXPECT_EQ(Now(50, 50), 127);
  } else {
    EXPECT_EQ(Now(50, 50), 50);
    for (auto [x, y] : {std::pair{51, 50}, {49, 50}, {50, 51}, {50, 49}}) EXPECT_EQ(Now(x, y), 48);
    for (auto [x, y] : {std::pair{54, 48}, {54, 52}, {46, 48}, {48, 46}}) EXPECT_EQ(Now(x, y), 10);  // d^2 = 20
    EXPECT_EQ(Now(55, 50), 0);
    Stamp(50, 50, 10);
    EXPECT_EQ(Now(50, 50), 100);
    Stamp(50, 50, 10);
    EXPECT_EQ(Now(50, 50), 127);  // 150 meets the clamp
    EXPECT_EQ(Now(54, 48), 30);
    Now(30, 30) = -120;
    Stamp(30, 30, 4);
    EXPECT_EQ(Now(30, 30), -112);
  }
}

TEST_F(StampTest, StampsOnlyInsideTheStampBounds) {
  struct Case {
    int cx, cy;
    int cells;  // of a radius-10 disc of 69
  };
  const Case cases[] = {
      {2, 50, 39},                            // the right half and the centre column
      {1, 50, 30},                            // the centre column falls outside too
      {0, 0, 6},                              // offsets 2..4 in both directions
      {kTankWidth - 3, kTankHeight - 3, 22},  // the last stampable cell as centre: one quadrant
      {-5, 50, 0},                            // wholly off the lattice
      {kTankWidth + 30, 50, 0},               // over the label column in wave100
      {kTankWidth / 2, kTankHeight + 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.cx << ", " << c.cy << ")");
    SetUp();
    Stamp(c.cx, c.cy, 10);
    int outside = 0;
    for (int x = 0; x < kTankWidth; ++x)
      for (int y = 0; y < kTankHeight; ++y)
        outside += Now(x, y) != 0 && (x < 2 || y < 2 || x > kTankWidth - 3 || y > kTankHeight - 3);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(NonZeroCells(*tank.current), c.cells);
  }
}

}  // namespace wave
