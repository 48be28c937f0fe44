// MousePoll in-process: positions, fresh presses, and the end of a program without a driver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host.h"
#include "mousepoll.h"
#include "pc.h"
#include "program_testing.h"
#include "testing.h"

namespace {

class MousePollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartProgramForTest(StartMousePoll);
    CheckMouse();  // a driver is present: returns, the driver is at (320, 100)
  }
};

TEST_F(MousePollTest, ReadMouseReportsTheDriverPositionAndWhetherItMoved) {
  EXPECT_FALSE(ReadMouse());  // the first read compares with (0, 0)
  EXPECT_EQ(pollX, 320);
  EXPECT_EQ(pollY, 100);
  EXPECT_TRUE(ReadMouse());
  EXPECT_TRUE(ReadMouse());

  host::PointerMoveTo(10, 20);
  EXPECT_FALSE(ReadMouse());
  EXPECT_EQ(pollX, 20);  // two driver columns a pixel, never halved
  EXPECT_EQ(pollY, 20);
  EXPECT_TRUE(ReadMouse());

  host::PointerMoveTo(319, 199);
  EXPECT_FALSE(ReadMouse());
  EXPECT_EQ(pollX, 638);
  EXPECT_EQ(pollY, 199);
  host::PointerMoveTo(11, 199);  // only the column changes
  EXPECT_FALSE(ReadMouse());
  host::PointerMoveTo(11, 150);  // only the row changes
  EXPECT_FALSE(ReadMouse());
  EXPECT_TRUE(ReadMouse());
}

TEST_F(MousePollTest, APressIsFreshAtTheFirstReadOnly) {
  struct Step {
    int button;  // 0 none, 1 left down, 2 left up, 3 right down, 4 right up
    bool left, leftPressed, right, rightPressed;
  };
  const Step steps[] = {
      {0, false, false, false, false}, {1, true, true, false, false}, {0, true, false, false, false},
      {0, true, false, false, false},  {3, true, false, true, true},  {2, false, false, true, false},
      {4, false, false, false, false}, {1, true, true, false, false}, {2, false, false, false, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    if (s.button == 1 || s.button == 2) host::Button(true, s.button == 1);
    if (s.button == 3 || s.button == 4) host::Button(false, s.button == 3);
    EXPECT_TRUE(ReadMouse() || n == 0);
    EXPECT_EQ(pollLeft, s.left) << "step " << n;
    EXPECT_EQ(pollLeftPressed, s.leftPressed) << "step " << n;
    EXPECT_EQ(pollRight, s.right) << "step " << n;
    EXPECT_EQ(pollRightPressed, s.rightPressed) << "step " << n;
    ++n;
  }
}

TEST_F(MousePollTest, TheFirstReadComparesWithZero) {
  host::Button(true, true);
  host::PointerMoveTo(0, 0);
  EXPECT_TRUE(ReadMouse());      // a pointer at (0, 0) counts as unchanged
  EXPECT_TRUE(pollLeftPressed);  // a button already held counts as a fresh press
}

TEST_F(MousePollTest, HideMouseCursorHidesTheDriversCursor) {
  const int before = pc::MouseDriverCursor().hideLevel;
  HideMouseCursor();
  EXPECT_EQ(pc::MouseDriverCursor().hideLevel, before + 1);
}

using MousePollDeathTest = MousePollTest;

// Stands in for the headless machine in the death test: reports each delay, with what the screen
// shows at that moment, and the shutdown.
class WatchingBackend : public host::Backend {
 public:
  void Poll(host::PollKind) override {}
  void WaitForKey() override {}
  void Delay(uint32_t milliseconds) override {
    const bool kept = pc::InGraphicsMode() &&
                      std::count(pc::pictureMemory, pc::pictureMemory + pc::kPictureBytes, 7) == pc::kPictureBytes;
    std::fprintf(stderr, "delay %u, %s\n", static_cast<unsigned>(milliseconds),
                 kept ? "screen kept" : "screen changed");
  }
  void Shutdown() override { std::fputs("shutdown\n", stderr); }
};

// Without a driver: the message, a pause of 1500 ms with the screen as it was (nothing drawn,
// not put back into text mode), then exit code 0.
TEST_F(MousePollDeathTest, AMissingDriverEndsTheProgramWithTheMessage) {
  EXPECT_EXIT(
      {
        platform::StartHeadlessForTest(false);
        static WatchingBackend watching;
        host::SetBackend(&watching);
        pc::EnterGraphicsMode();
        std::memset(pc::pictureMemory, 7, pc::kPictureBytes);
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the console line, where the death test can see it
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        CheckMouse();
      },
      ::testing::ExitedWithCode(0), "^souris non installée\ndelay 1500, screen kept\nshutdown\n$");
}

}  // namespace
