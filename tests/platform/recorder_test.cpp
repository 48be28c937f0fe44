// The recorder on the test machine, driven with explicit times: which screen each frame shows,
// merging, delays, register changes, the size cap and a failing write. The files are read back
// through giflib and played onto a canvas.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "gif_frames.h"
#include "headless_run.h"
#include "pc.h"
#include "recorder.h"
#include "testing.h"

namespace {

using testsupport::GifMovie;
using testsupport::ReadGif;
using testsupport::TempFile;

struct Shown {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> registers;
};

Shown Now() {
  Shown s{std::vector<uint8_t>(64000, 0), std::vector<uint8_t>(768, 0)};
  if (pc::InGraphicsMode()) {
    std::memcpy(s.pixels.data(), pc::Picture(), 64000);
    std::memcpy(s.registers.data(), pc::ColourRegisters(), 768);
  }
  return s;
}

void Fill(int left, int top, int width, int height, uint8_t colour) {
  for (int y = top; y < top + height; ++y)
    std::memset(pc::Picture() + 320 * y + left, colour, static_cast<size_t>(width));
}

recorder::Settings TenAMillisecondClock() {
  recorder::Settings s;
  s.framesPerSecond = 10;
  s.ticksPerSecond = 1000;  // times in milliseconds: a grid moment every 100
  return s;
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::StartHeadlessForTest(); }
  void TearDown() override { recorder::Stop(0); }
};

TEST_F(RecorderTest, EachFrameIsTheScreenShownAtItsGridMomentAndEqualOnesMerge) {
  const std::string path = TempFile("timeline.gif");
  ASSERT_TRUE(recorder::Start(path, TenAMillisecondClock()));
  // Text mode before the first picture is not recorded.
  EXPECT_EQ(recorder::Show(0, 50), recorder::Change::kNone);

  pc::EnterGraphicsMode();
  Fill(10, 10, 50, 50, 4);
  const Shown first = Now();
  recorder::Show(50, 150);  // grid moment 0 is at 50
  Fill(100, 20, 30, 40, 15);
  const Shown second = Now();
  recorder::Show(150, 170);  // moment 1 at 150
  Fill(0, 0, 5, 5, 9);
  recorder::Show(170, 240);  // no moment: never seen
  pc::WriteColourRegister(4, 10, 20, 30);
  Fill(200, 100, 10, 10, 3);
  const Shown changedRegisters = Now();
  recorder::Show(240, 260);  // moment 2 at 250
  recorder::Show(260, 600);  // the same screen at 350, 450, 550: one frame
  // Open-ended, as the window shows: each screen holds until the next call.
  Fill(0, 190, 320, 10, 1);
  recorder::Show(600, 600);
  Fill(0, 190, 320, 10, 2);
  const Shown held = Now();
  recorder::Show(620, 620);
  Fill(150, 150, 20, 20, 7);
  const Shown last = Now();
  recorder::Show(700, 700);  // 650 saw the screen shown since 620
  pc::EnterTextMode();
  recorder::Show(760, 760);          // 750 saw the one shown since 700
  ASSERT_TRUE(recorder::Stop(900));  // 850 sees text mode, black; the last frame ends at 950
  EXPECT_FALSE(recorder::Recording());
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  const GifMovie movie = ReadGif(path);
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ(movie.width, 320);
  EXPECT_EQ(movie.height, 200);
  EXPECT_TRUE(movie.loopsForever);
  const Shown black{std::vector<uint8_t>(64000, 0), std::vector<uint8_t>(768, 0)};
  struct Expected {
    const Shown* screen;
    int delay;
    bool whole;
    bool local;
  };
  const Expected expected[] = {
      {&first, 10, true, false}, {&second, 10, false, false}, {&changedRegisters, 40, true, true},
      {&held, 10, false, true},  {&last, 10, false, true},    {&black, 10, true, true},
  };
  ASSERT_EQ(movie.frames.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const auto& frame = movie.frames[i];
    EXPECT_EQ(frame.delay, expected[i].delay);
    EXPECT_EQ(frame.wholeFrame, expected[i].whole);
    EXPECT_EQ(frame.localTable, expected[i].local);
    EXPECT_EQ(
        testsupport::FrameDifference(frame, expected[i].screen->pixels.data(), expected[i].screen->registers.data()),
        "");
  }
  EXPECT_EQ(movie.TotalDelay(), 90);
}

TEST_F(RecorderTest, DelaysAreRoundedSoThatTheirSumStaysTrue) {
  // 30 frames a second on a clock of steps: delays of 3, 3 and 4 hundredths.
  recorder::Settings s;
  s.framesPerSecond = 30;
  s.ticksPerSecond = 60;
  const std::string path = TempFile("rounding.gif");
  ASSERT_TRUE(recorder::Start(path, s));
  pc::EnterGraphicsMode();
  for (uint64_t step = 0; step < 90; ++step) {
    Fill(0, 0, 1, 1, static_cast<uint8_t>(step / 2));
    recorder::Show(step, step + 1);
  }
  ASSERT_TRUE(recorder::Stop(90));
  const GifMovie movie = ReadGif(path, false);
  ASSERT_EQ(movie.error, "");
  ASSERT_EQ(movie.frames.size(), 45u);
  for (size_t i = 0; i < 45; ++i) EXPECT_EQ(movie.frames[i].delay, i % 3 == 1 ? 4 : 3) << i;
  EXPECT_EQ(movie.TotalDelay(), 150);
}

TEST_F(RecorderTest, AScreenShownLongerThanOneDelayHoldsGoesOnInFurtherFrames) {
  const std::string path = TempFile("long.gif");
  ASSERT_TRUE(recorder::Start(path, TenAMillisecondClock()));
  pc::EnterGraphicsMode();
  recorder::Show(0, 1000000);  // 1000 s
  Fill(0, 0, 10, 10, 5);
  recorder::Show(1000000, 1000100);
  ASSERT_TRUE(recorder::Stop(1000100));
  const GifMovie movie = ReadGif(path);
  ASSERT_EQ(movie.error, "");
  ASSERT_GE(movie.frames.size(), 3u);
  EXPECT_EQ(movie.TotalDelay(), 100010);
  for (const auto& frame : movie.frames) {
    EXPECT_LE(frame.delay, 65535);
    EXPECT_GE(frame.delay, 2);
  }
  EXPECT_EQ(movie.At(99999).indices[0], 0);
  EXPECT_EQ(movie.At(100000).indices[0], 5);
}

// The screen after a key stands for a moment only: asked to, the recorder gives it the next grid
// moment, which the screen after it then does not take. Shown for a time (the headless machine)
// or held until the next screen comes (the window), and given instead of the machine's.
TEST_F(RecorderTest, AScreenThatMustBeSeenTakesTheNextGridMomentWhenItsTimeHoldsNone) {
  struct Case {
    const char* what;
    bool held;
    bool onAGridMoment;
  };
  const Case cases[] = {
      {"shown for a time", false, true},
      {"held", true, true},
      {"shown for a time, not asked", false, false},
      {"held, not asked", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = TempFile("moment.gif");
    ASSERT_TRUE(recorder::Start(path, TenAMillisecondClock()));
    pc::EnterGraphicsMode();
    Fill(0, 0, 10, 10, 4);
    const Shown a = Now();
    Shown b = a;
    b.pixels[320 * 100 + 100] = 9;
    b.registers[3 * 9] = 63;
    // From 0 to 150, from 150 to 170 (no grid moment), from 170 on: moments 0 and 1, none, 2 and 3.
    const auto show = [&](uint64_t from, uint64_t until, const Shown* given, bool onAGridMoment) {
      const uint8_t* pixels = given != nullptr ? given->pixels.data() : nullptr;
      const uint8_t* registers = given != nullptr ? given->registers.data() : nullptr;
      recorder::Show(from, c.held ? from : until, pixels, registers, onAGridMoment);
    };
    show(0, 150, nullptr, false);
    show(150, 170, &b, c.onAGridMoment);
    Fill(0, 0, 10, 10, 5);
    const Shown after = Now();
    show(170, 320, nullptr, false);
    ASSERT_TRUE(recorder::Stop(400));

    const GifMovie movie = ReadGif(path);
    ASSERT_EQ(movie.error, "");
    struct Frame {
      const Shown* screen;
      int delay;
    };
    const std::vector<Frame> expected = c.onAGridMoment ? std::vector<Frame>{{&a, 20}, {&b, 10}, {&after, 10}}
                                                        : std::vector<Frame>{{&a, 20}, {&after, 20}};
    ASSERT_EQ(movie.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      EXPECT_EQ(movie.frames[i].delay, expected[i].delay);
      EXPECT_EQ(testsupport::FrameDifference(movie.frames[i], expected[i].screen->pixels.data(),
                                             expected[i].screen->registers.data()),
                "");
    }
  }
}

// A block of 40 x 40 noise: about 1.5 kB a frame.
void Noise(uint32_t* seed) {
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      *seed = *seed * 1103515245u + 12345u;
      pc::Picture()[320 * (50 + y) + 50 + x] = static_cast<uint8_t>(*seed >> 24);
    }
  }
}

TEST_F(RecorderTest, TheSizeCapEndsTheRecordingWithAWholeFileWithinTheCap) {
  const std::string path = TempFile("capped.gif");
  recorder::Settings s = TenAMillisecondClock();
  s.maxBytes = 20000;
  ASSERT_TRUE(recorder::Start(path, s));
  pc::EnterGraphicsMode();
  uint32_t seed = 1;
  testing::internal::CaptureStderr();
  recorder::Change change = recorder::Change::kNone;
  uint64_t time = 0;
  for (; time < 100000 && change == recorder::Change::kNone; time += 100) {
    Noise(&seed);
    change = recorder::Show(time, time + 100);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(change, recorder::Change::kEnded);
  EXPECT_FALSE(recorder::Recording());
  EXPECT_NE(said.find("size cap"), std::string::npos) << said;
  EXPECT_EQ(recorder::Show(time, time + 100), recorder::Change::kNone) << "nothing more after the end";
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_LE(std::filesystem::file_size(path), 20000u);
  EXPECT_GT(std::filesystem::file_size(path), 15000u);
  const GifMovie movie = ReadGif(path, false);
  EXPECT_EQ(movie.error, "");
  EXPECT_GT(movie.frames.size(), 5u);
}

TEST_F(RecorderTest, AFailedWriteStopsTheRecordingAndLeavesNoFile) {
  const std::string path = TempFile("failed.gif");
  // The file may grow to 8 kB only: the write after that fails (EFBIG).
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  small.rlim_cur = 8192;
  ASSERT_TRUE(recorder::Start(path, TenAMillisecondClock()));
  setrlimit(RLIMIT_FSIZE, &small);
  pc::EnterGraphicsMode();
  uint32_t seed = 1;
  testing::internal::CaptureStderr();
  recorder::Change change = recorder::Change::kNone;
  for (uint64_t time = 0; time < 100000 && change == recorder::Change::kNone; time += 100) {
    Noise(&seed);
    change = recorder::Show(time, time + 100);
  }
  setrlimit(RLIMIT_FSIZE, &before);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(change, recorder::Change::kFailed);
  EXPECT_FALSE(recorder::Recording());
  EXPECT_EQ(said.rfind("test: recording stopped: cannot write " + path, 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(RecorderTest, NoPictureNoFileAndAnUnwritableFolderIsSaidAtOnce) {
  const std::string path = TempFile("textonly.gif");
  ASSERT_TRUE(recorder::Start(path, TenAMillisecondClock()));
  recorder::Show(0, 500);  // text mode only
  testing::internal::CaptureStderr();
  EXPECT_TRUE(recorder::Stop(500));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no picture"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(recorder::Start(TempFile("no-such-folder/x.gif"), TenAMillisecondClock()));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("test: recording not started: cannot write", 0), 0u) << said;
  EXPECT_FALSE(recorder::Recording());
}

}  // namespace
