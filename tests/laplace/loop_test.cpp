// laplace's loop in-process: the button bar's hit boxes and the run loop's step counter.
#include <gtest/gtest.h>

#include <cstring>

#include "lattice.h"
#include "loop.h"
#include "mousepoll.h"
#include "pc.h"
#include "program_testing.h"
#include "vgascreen.h"

namespace laplace {
namespace {

TEST(HitButton, FindsTheBoxHoldingThePoint) {
  struct Case {
    int16_t x, y;
    int button;
  };
  const Case cases[] = {
      {5, 190, kFrameButton}, {45, 199, kFrameButton}, {4, 195, kNoButton},    {46, 195, kNoButton},
      {50, 190, kDrawButton}, {106, 199, kDrawButton}, {107, 195, kNoButton},  {111, 195, kRunButton},
      {151, 195, kRunButton}, {152, 195, kNoButton},   {156, 190, kEndButton}, {168, 199, kEndButton},
      {169, 195, kNoButton},  {179, 195, kNoButton},   {20, 189, kNoButton},   {20, 200, kNoButton},
      {319, 199, kNoButton},  {0, 0, kNoButton},
  };
  for (const Case& c : cases) EXPECT_EQ(HitButton(c.x, c.y), c.button) << c.x << "," << c.y;
}

// laplace started on the test machine, its lattices a small frame of this test's own.
void StartSmallRun() {
  StartProgramForTest(StartMousePoll);
  OpenScreen();
  StartLaplace();
  alignas(64) static uint8_t a[kLatticeBytes];
  alignas(64) static uint8_t b[kLatticeBytes];
  current = a;
  next = b;
  frame = {10, 10, 12, 12};
}

// The label shows the count before the step was counted; the 16-bit counter wraps.
TEST(RunLoopStep, CounterWrapsFrom32767ToMinus32768) {
  StartSmallRun();

  // The label's pixels after one pass, compared with the text drawn the same way on a clean bar.
  auto labelAfterStep = [] {
    std::memset(pc::pictureMemory, 0, pc::kPictureBytes);
    EXPECT_FALSE(RunLoopStep()) << "nothing asked the run to stop";
    return std::string(reinterpret_cast<const char*>(pc::pictureMemory) + 320 * 190, 320 * 8);
  };
  auto drawn = [](const char* text) {
    std::memset(pc::pictureMemory, 0, pc::kPictureBytes);
    DrawTextAt(230, 190, 15, 2, text);
    return std::string(reinterpret_cast<const char*>(pc::pictureMemory) + 320 * 190, 320 * 8);
  };
  stepCounter = 32767;
  const std::string first = labelAfterStep();
  EXPECT_EQ(stepCounter, -32768);
  const std::string second = labelAfterStep();
  EXPECT_EQ(stepCounter, -32767);
  EXPECT_EQ(first, drawn("etape32767"));
  EXPECT_EQ(second, drawn("etape-32768"));
}

// A new run after a long one: the label shows the new count alone, not the old one's last digits.
TEST(RunLoopStep, AShorterCountLeavesNoOldDigits) {
  StartSmallRun();
  auto bar = [] { return std::string(reinterpret_cast<const char*>(pc::pictureMemory) + 320 * 190, 320 * 8); };

  for (const int16_t before : {int16_t{1770}, int16_t{-32768}, int16_t{94}}) {
    std::memset(pc::pictureMemory, 0, pc::kPictureBytes);
    stepCounter = before;
    EXPECT_FALSE(RunLoopStep());
    stepCounter = 0;  // what the next run starts from
    EXPECT_FALSE(RunLoopStep());
    const std::string shown = bar();
    std::memset(pc::pictureMemory, 0, pc::kPictureBytes);
    DrawTextAt(230, 190, 15, 2, "etape0");
    EXPECT_EQ(shown, bar()) << "after etape" << before;
  }
}
}  // namespace
}  // namespace laplace
