// Whole headless runs of the platform's test program with --record: the frames against the dumps
// of the same moments, the virtual timeline, byte-identical reruns, and a whole file on every way
// out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "gif_frames.h"
#include "headless_run.h"

namespace {

using testsupport::GifMovie;
using testsupport::LoadDump;
using testsupport::ReadGif;
using testsupport::ReadWholeFile;
using testsupport::RunHeadless;
using testsupport::TempFile;

const std::string kProgram = PLATFORM_TEST_BINARY;

std::string Difference(const testsupport::GifFrame& frame, const testsupport::Picture& dump) {
  return testsupport::FrameDifference(frame, dump.pixels.data(), dump.registers.data());
}

// Hundredths from the start to grid moment `index` at 30 frames a second, rounded.
int Hundredths(int index) { return (index * 200 + 30) / 60; }

TEST(HeadlessRecording, EveryFrameIsTheDumpOfItsMomentThroughARegisterChange) {
  // 60 steps a second, 30 frames: frame j shows key test 2j (counting from 0), which "wait 1"
  // and then "wait 2" after each dump reach. c changes a register between frames 10 and 11.
  std::string script = "wait 1\ndump @/f0\n";
  for (int j = 1; j <= 15; ++j) {
    if (j == 11) script += "key c\n";
    script += "wait 2\ndump @/f" + std::to_string(j) + "\n";
  }
  script += "key Escape\n";
  const std::string gif = TempFile("frames.gif");
  const auto run = RunHeadless(kProgram, script, {"--record", gif});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const GifMovie movie = ReadGif(gif);
  ASSERT_EQ(movie.error, "");
  EXPECT_TRUE(movie.loopsForever);
  // Every step changes the picture: no frame merges. Escape is read in key test 30, whose step
  // ends the run at 31 steps: the last frame lasts to grid moment 16.
  ASSERT_EQ(movie.frames.size(), 16u);
  for (int j = 0; j < 16; ++j) {
    SCOPED_TRACE("frame " + std::to_string(j));
    const auto& frame = movie.frames[static_cast<size_t>(j)];
    EXPECT_EQ(frame.start, Hundredths(j));
    const testsupport::Picture dump = LoadDump(TempFile("f" + std::to_string(j)));
    EXPECT_EQ(Difference(frame, dump), "");
  }
  EXPECT_EQ(movie.TotalDelay(), Hundredths(16));
  EXPECT_FALSE(movie.frames[10].wholeFrame);
  EXPECT_TRUE(movie.frames[11].wholeFrame) << "its registers changed";
  EXPECT_TRUE(movie.frames[11].localTable);
  EXPECT_FALSE(movie.frames[0].localTable);
}

TEST(HeadlessRecording, DelaysSumToTheVirtualTimeAtTheRecordingsPace) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> args;
    int hundredths;
  };
  const Case cases[] = {
      // 600 steps at 60 a second.
      {"steps", "wait 600\nkey Escape\n", {}, 1000},
      // 600 steps at 120 a second, 25 frames a second.
      {"pace and rate", "wait 600\nkey Escape\n", {"--speed", "120", "--record-fps", "25"}, 500},
      // 1 step, then d waits 1500 ms, then 5 steps: 96 steps' worth.
      {"a delay", "wait 1\nkey d\nwait 5\nkey Escape\n", {}, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string gif = TempFile("sum.gif");
    std::vector<std::string> args{"--record", gif};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunHeadless(kProgram, c.script, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const GifMovie movie = ReadGif(gif, false);
    ASSERT_EQ(movie.error, "");
    EXPECT_EQ(movie.TotalDelay(), c.hundredths);
  }
}

TEST(HeadlessRecording, ADelayShowsThePictureBeforeItForItsWholeLength) {
  const std::string gif = TempFile("delay.gif");
  const auto run = RunHeadless(kProgram, "wait 1\ndump @/before\nkey d\nwait 5\nkey Escape\n", {"--record", gif});
  ASSERT_EQ(run.status, 0) << run.err;
  const GifMovie movie = ReadGif(gif);
  ASSERT_EQ(movie.error, "");
  // Key test 0 from 0 to 1 step, the delay from 1 to 91 steps: grid moment 0 (at every two
  // steps) sees key test 0; moments 1 to 45 see the picture the delay began with, d logged.
  ASSERT_GE(movie.frames.size(), 3u);
  testsupport::Picture before = LoadDump(TempFile("before"));
  EXPECT_EQ(movie.frames[0].delay, Hundredths(1));
  EXPECT_EQ(Difference(movie.frames[0], before), "");
  EXPECT_EQ(movie.frames[1].delay, Hundredths(46) - Hundredths(1));
  before.pixels[320] = 'd';
  before.pixels[9] = 1;
  EXPECT_EQ(Difference(movie.frames[1], before), "");
}

TEST(HeadlessRecording, TheSameScriptAndSeedGiveAByteIdenticalFile) {
  const std::string script = "wait 30\nkey r\nwait 30\nkey c\nwait 100\nkey Escape\n";
  auto record = [&](const std::string& name, const std::string& seed) {
    const auto run = RunHeadless(kProgram, script, {"--record", TempFile(name), "--seed", seed});
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadWholeFile(TempFile(name));
  };
  const std::string first = record("same1.gif", "5");
  ASSERT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == record("same2.gif", "5"));
  EXPECT_FALSE(first == record("other.gif", "6"));
}

TEST(HeadlessRecording, TheFileIsWholeOnEveryWayOut) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> args;
    int status;
    const char* said;  // part of stderr
  };
  const Case cases[] = {
      {"Escape", "wait 20\nkey Escape\n", {}, 0, ""},
      {"the script running out", "wait 20\n", {}, 3, "script ran out"},
      {"a runtime error", "wait 20\nkey t\n", {}, 1, "runtime error"},
      {"a halt with blocks held", "wait 20\nkey g\n", {}, 4, ""},
      {"a failed dump", "wait 20\ndump @/no-such-folder/x\n", {}, 1, "cannot write"},
      // Each frame is some hundred bytes: 1 MB is reached within 6000 steps.
      {"the size cap", "wait 6000\nkey Escape\n", {"--record-max", "1"}, 0, "size cap of 1 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string gif = TempFile("out.gif");
    std::filesystem::remove(gif);
    std::vector<std::string> args{"--record", gif};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunHeadless(kProgram, c.script, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    const GifMovie movie = ReadGif(gif, false);
    EXPECT_EQ(movie.error, "");
    EXPECT_GE(movie.frames.size(), 10u);
    EXPECT_LE(std::filesystem::file_size(gif), 1000000u);
    EXPECT_FALSE(std::filesystem::exists(gif + ".part"));
  }
}

TEST(HeadlessRecording, SigintAndSigtermEndARecordingRunWithAWholeFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string script = TempFile("endless.txt");
    std::ofstream(script) << "wait 1000000000\n";
    const std::string gif = TempFile("signalled.gif");
    const pid_t pid = testsupport::SpawnProcess(kProgram, {"--headless", "--script", script, "--record", gif},
                                                testsupport::EnvironmentWith({}), TempFile("signalled.out"),
                                                TempFile("signalled.err"));
    ASSERT_GT(pid, 0);
    // Signalled once the recording has written its first frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto written = [&] {
      std::error_code missing;
      const auto size = std::filesystem::file_size(gif + ".part", missing);
      return !missing && size >= 10000;
    };
    while (!written() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, signal);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus)) << "killed by signal " << WTERMSIG(wstatus);
    EXPECT_EQ(WEXITSTATUS(wstatus), 128 + signal);
    const GifMovie movie = ReadGif(gif, false);
    EXPECT_EQ(movie.error, "");
    EXPECT_GE(movie.frames.size(), 10u);
    EXPECT_FALSE(std::filesystem::exists(gif + ".part"));
  }
}

TEST(HeadlessRecording, AFailedWriteEndsTheRunWithOneAndLeavesNoFile) {
  // Files of this run may grow to 8 kB only: the recording's write past that fails (EFBIG).
  const std::string script = TempFile("long.txt");
  std::ofstream(script) << "wait 20000\nkey Escape\n";
  const std::string gif = TempFile("toolarge.gif");
  const auto run =
      testsupport::RunCommand("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 16; exec '" + kProgram +
                                                    "' --headless --script '" + script + "' --record '" + gif + "'"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err.rfind("platformtest: recording stopped: cannot write " + gif, 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(gif));
  EXPECT_FALSE(std::filesystem::exists(gif + ".part"));
}

// The target is checked before the run, as --figures checks its file: one line naming it, status
// 2, nothing run, nothing left behind.
TEST(HeadlessRecording, ATargetThatCannotBeARecordingStopsTheRunBeforeItStarts) {
  std::filesystem::create_directories(TempFile("a-folder.gif"));
  const struct {
    std::string target;
    const char* why;
  } cases[] = {
      {TempFile("no-such-folder/x.gif"), "No such file or directory"},
      {TempFile("x.png"), "a recording is an animated GIF: name it FILE.gif"},
      {TempFile("a-folder.gif"), "it is a folder"},
  };
  for (const auto& c : cases) {
    const auto run = RunHeadless(kProgram, "wait 1\ndump @/never\nkey Escape\n", {"--record", c.target});
    EXPECT_EQ(run.status, 2) << c.target;
    EXPECT_EQ(run.err, "platformtest: cannot record into " + c.target + ": " + c.why + "\n");
    EXPECT_FALSE(std::filesystem::exists(TempFile("never"))) << c.target;
    EXPECT_FALSE(std::filesystem::exists(c.target + ".part")) << c.target;
  }
}

TEST(HeadlessRecording, BadRecordingOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"--record"}, "--record needs a value"},
      {{"--record="}, "--record needs a file name"},
      {{"--record-fps", "0"}, "bad value '0' for --record-fps (1..50)"},
      {{"--record-fps", "51"}, "bad value '51' for --record-fps (1..50)"},
      {{"--record-max", "0"}, "bad value '0' for --record-max (1..100000)"},
      {{"--record-max", "x"}, "bad value 'x' for --record-max (1..100000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const auto run = testsupport::RunCommand(kProgram, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("platformtest: ") + c.said + "; see --help\n");
  }
  const std::string gif = TempFile("limits.gif");
  const auto limits = RunHeadless(kProgram, "wait 10\nkey Escape\n",
                                  {"--record-fps", "50", "--record-max=100000", "--record", gif, "--record-fps=1"});
  EXPECT_EQ(limits.status, 0) << limits.err;
  const GifMovie movie = ReadGif(gif, false);
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ(movie.frames.size(), 1u) << "one frame a second: the last --record-fps counts";
}

}  // namespace
