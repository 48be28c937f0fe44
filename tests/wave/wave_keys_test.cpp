// The parameter keys: steps, limits and wrap-arounds of every command.
#include "wave_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tank_fixture.h"

namespace wave {

namespace {

// Feeds key codes to HandleKey and checks what they leave in the shared tank and in the method
// index the caller passes by reference. Press throws that index away: it starts at 0 on every call
// and lasts only for that call's repeats, so the method test calls HandleKey directly and keeps
// its own index. Tank values do carry over from one press to the next, so the cycle tests depend
// on the order of their presses and on the fixture's start values.
void Press(uint8_t key, int times = 1) {
  int16_t methodIndex = 0;
  for (int i = 0; i < times; ++i) HandleKey(key, methodIndex);
}

}  // namespace

using KeyTest = TankTest;

TEST_F(KeyTest, CyclesAndWrapArounds) {
  struct Case {
    const char* what;
    std::function<void()> set;
    uint8_t key;
    std::function<double()> get;
    double expected;
  };
  // The inner lambda must copy v, because it is stored in the table and runs after the helper has
  // returned; a reference would dangle.
  auto damping = [](int v) { return [v] { tank.dampingDivisor = static_cast<int16_t>(v); }; };
  auto amplitude = [](double v) { return [v] { tank.amplitude = v; }; };
  auto radius = [](int v) { return [v] { tank.radius = static_cast<int16_t>(v); }; };
  auto shield = [](int v) { return [v] { tank.shieldMode = static_cast<int16_t>(v); }; };
  auto getDamping = [] { return double(tank.dampingDivisor); };
  auto getAmplitude = [] { return tank.amplitude; };
  auto getRadius = [] { return double(tank.radius); };
  auto getShield = [] { return double(tank.shieldMode); };
  // Wrapping down does not mirror wrapping up: amplitude climbs to 128 before 0, but from 0 drops
  // to 127; radius climbs to 31 before 1, but from 1 goes to 30.
  const Case cases[] = {
      {"a doubles", damping(32), 'a', getDamping, 64},
      {"a wraps", damping(64), 'a', getDamping, 2},
      {"a from 2", damping(2), 'a', getDamping, 4},
      {"A halves", damping(32), 'A', getDamping, 16},
      {"A wraps", damping(2), 'A', getDamping, 64},
      {"m adds", amplitude(127), 'm', getAmplitude, 128},
      {"m wraps", amplitude(128), 'm', getAmplitude, 0},
      {"m from 0", amplitude(0), 'm', getAmplitude, 1},
      {"M subtracts", amplitude(128), 'M', getAmplitude, 127},
      {"M to 0", amplitude(1), 'M', getAmplitude, 0},
      {"M wraps", amplitude(0), 'M', getAmplitude, 127},
      {"r adds", radius(30), 'r', getRadius, 31},
      {"r wraps", radius(31), 'r', getRadius, 1},
      {"R subtracts", radius(31), 'R', getRadius, 30},
      {"R to 1", radius(2), 'R', getRadius, 1},
      {"R wraps", radius(1), 'R', getRadius, 30},
      {"b adds", shield(0), 'b', getShield, 1},
      {"b wraps", shield(2), 'b', getShield, 0},
      {"B subtracts", shield(2), 'B', getShield, 1},
      {"B wraps", shield(0), 'B', getShield, 2},
      // Keys without a character code come as 0, then the scan code through the same table.
      {"right arrow acts as M", amplitude(127), 77, getAmplitude, 126},
      {"down arrow acts as P", [] {}, 80, [] { return tank.pulsation; }, 0.51},
      {"code 0 does nothing", damping(8), 0, getDamping, 8},
      {"Escape does nothing here", radius(5), 27, getRadius, 5},
      {"other letters do nothing", shield(1), 'x', getShield, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting before set() keeps one case's changes out of the next.
    SetUp();
    c.set();
    Press(c.key);
    EXPECT_DOUBLE_EQ(c.get(), c.expected);
  }
}

TEST_F(KeyTest, FullCyclesFromTheStartValues) {
  std::string damping;
  for (int i = 0; i < 6; ++i) {
    Press('a');
    damping += std::to_string(tank.dampingDivisor) + " ";
  }
  EXPECT_EQ(damping, "64 2 4 8 16 32 ");
  // 127 to 128, then 0.
  Press('m', 2);
  EXPECT_EQ(tank.amplitude, 0.0);
  Press('M', 1);
  EXPECT_EQ(tank.amplitude, 127.0);
  // The start radius is 10, so 21 presses end on the upper limit.
  Press('r', 21);
  EXPECT_EQ(tank.radius, 31);
  Press('r');
  EXPECT_EQ(tank.radius, 1);
}

TEST_F(KeyTest, MethodKeysStepForwardThroughTheTable) {
  int16_t methodIndex = 0;
  const StepMethod expected[] = {StepEightRandom, StepFour, StepEight, StepFourRandom};
  for (int i = 0; i < 4; ++i) {
    // Both letter cases go forward; the fourth press returns to index 0.
    HandleKey(i % 2 == 0 ? 'c' : 'C', methodIndex);
    EXPECT_EQ(methodIndex, (i + 1) % 4);
    EXPECT_EQ(tank.method, expected[i]);
  }
  EXPECT_STREQ(methodTable[methodIndex].name, "4 voisins +rnd");
}

TEST_F(KeyTest, PulsationDriftsOffExactHundredths) {
  Press('P', 50);
  // Exact comparison matters: EXPECT_DOUBLE_EQ tolerates 4 ULPs and would accept 1.0 here. This
  // tiny excess makes the next P wrap to 0.02, whereas an exact 1.0 below still steps to 1.01.
  EXPECT_EQ(tank.pulsation, 1.0000000000000004);
  Press('P');
  EXPECT_EQ(tank.pulsation, 0.02);
  Press('p');
  EXPECT_DOUBLE_EQ(tank.pulsation, 0.01);
  Press('p');
  EXPECT_EQ(tank.pulsation, 1.0);
  Press('P');
  EXPECT_DOUBLE_EQ(tank.pulsation, 1.01);

  // Back to 0.5, so 47 presses land near 0.03.
  SetUp();
  Press('p', 47);
  EXPECT_GT(tank.pulsation, 0.02);
  Press('p');
  // Drift leaves this just under 0.02, so the next p wraps to 1.0; the exact 0.02 above stepped
  // down to 0.01 first.
  EXPECT_NEAR(tank.pulsation, 0.0199999999999997, 1e-16);
  EXPECT_LT(tank.pulsation, 0.02);
  Press('p');
  EXPECT_EQ(tank.pulsation, 1.0);
}

}  // namespace wave
