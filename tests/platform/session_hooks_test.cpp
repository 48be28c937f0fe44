// The session's hooks as the test machine registers them, the same as a run's start-up: each piece
// takes part only while it is active, in the order the runtime states.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "figures.h"
#include "host.h"
#include "input_log.h"
#include "runtime.h"
#include "script.h"
#include "testing.h"

namespace {

using Op = platform::Script::Op;

class SessionHooks : public ::testing::Test {
 protected:
  void SetUp() override { platform::StartHeadlessForTest(); }
  void TearDown() override { platform::StartHeadlessForTest(); }
};

// The script types at the poll hook before the input log counts that poll, so the replay types
// the key at the same poll.
TEST_F(SessionHooks, WhatTheScriptTypesAtAPollIsLoggedAtThatPoll) {
  platform::Script script;
  std::string error;
  ASSERT_TRUE(script.Parse("wait 1\nkey a\n", &error)) << error;
  platform::SetRunScript(&script);
  script.Start();
  platform::StartInputLog();
  EXPECT_TRUE(rt::KeyPressed()) << "typed at the first key test's poll";
  EXPECT_EQ(rt::ReadKey(), 'a');  // the second poll
  host::KeyStroke('b', 0x30);     // within the third
  platform::SetRunScript(nullptr);

  platform::Script log;
  ASSERT_TRUE(log.Parse(platform::InputLogText(), &error)) << error;
  const struct {
    Op op;
    int64_t a;
  } expected[] = {{Op::Idle, 1}, {Op::Key, 'a'}, {Op::Idle, 2}, {Op::Key, 'b'}};
  ASSERT_EQ(log.Commands().size(), std::size(expected)) << platform::InputLogText();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.Commands()[i].op, expected[i].op);
    EXPECT_EQ(log.Commands()[i].a, expected[i].a);
  }
}

int rowsWritten = 0;
void WriteRow() { figures::Row().Add(int64_t{++rowsWritten}).End(); }

TEST_F(SessionHooks, TheFiguresWriterRunsAtEachKeyTestWhileTheFileIsOpen) {
  figures::Register("step", WriteRow);
  rowsWritten = 0;
  EXPECT_FALSE(rt::KeyPressed());
  EXPECT_EQ(rowsWritten, 0) << "no file, no rows";

  const std::string path = ::testing::TempDir() + "session_hooks_figures.csv";
  ASSERT_TRUE(figures::internal::Open(path.c_str(), "test"));
  for (int k = 0; k < 3; ++k) rt::KeyPressed();
  EXPECT_TRUE(figures::internal::Flush());
  platform::StartHeadlessForTest();  // closes the file, as each test's start does
  rt::KeyPressed();
  EXPECT_EQ(rowsWritten, 3);

  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "step\n1\n2\n3\n");
  std::remove(path.c_str());
}

// The window's help keeps the latest row: the values are there at once, also for a paused program
// whose key tests come no more; a file's rows get none more from it.
TEST_F(SessionHooks, KeepingTheLatestRowBuildsOneAtOnceWithoutAFile) {
  figures::Register("step", WriteRow);
  rowsWritten = 0;
  const uint64_t before = figures::internal::RowsBuilt();
  figures::internal::KeepLatestRow(true);
  EXPECT_EQ(figures::internal::RowsBuilt(), before + 1);
  EXPECT_EQ(figures::internal::LatestRow(), "1");
  figures::internal::KeepLatestRow(false);
  EXPECT_EQ(rowsWritten, 1);

  const std::string path = ::testing::TempDir() + "session_hooks_kept.csv";
  ASSERT_TRUE(figures::internal::Open(path.c_str(), "test"));
  figures::internal::KeepLatestRow(true);
  EXPECT_TRUE(figures::internal::Flush());
  platform::StartHeadlessForTest();
  EXPECT_EQ(rowsWritten, 1) << "a row more in the file";
  std::remove(path.c_str());
}

// With nothing active the way out keeps its status; figures not all written turn 0 into 1.
TEST_F(SessionHooks, TheWayOutEndsWithTheStatusWhatTheRunWroteAllows) {
  EXPECT_EXIT(rt::Halt(0), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(rt::Halt(4), ::testing::ExitedWithCode(4), "");
  figures::Register("step", WriteRow);
  ASSERT_TRUE(figures::internal::Open("/dev/full", "test"));
  EXPECT_EXIT(rt::Halt(0), ::testing::ExitedWithCode(1), "cannot write /dev/full");
  EXPECT_EXIT(rt::Halt(4), ::testing::ExitedWithCode(4), "cannot write /dev/full");
}

}  // namespace

namespace watched {
int mark = 0;  // what a step changes
figures::StepWatch<int> watch{0};
void WriteRow() {
  if (!watch.Stepped(mark) || !watch.RowDue()) return;
  figures::Row().Add(watch.Step()).End();
}
}  // namespace watched

// A program that stands (paused) when the help opens gets its last step's row again, with that
// step's number, for the help alone: the file takes no row twice and no step is counted.
TEST_F(SessionHooks, TheHelpOpenedOnAStandingProgramRebuildsItsLastRowOutsideTheFile) {
  watched::mark = 0;
  watched::watch = figures::StepWatch<int>{0};
  figures::Register("step", watched::WriteRow);
  figures::internal::Watch();
  const std::string path = ::testing::TempDir() + "session_hooks_again.csv";
  ASSERT_TRUE(figures::internal::Open(path.c_str(), "test"));
  for (int k = 0; k < 2; ++k) {
    ++watched::mark;
    rt::KeyPressed();
  }
  rt::KeyPressed();  // paused: no row
  const uint64_t before = figures::internal::RowsBuilt();
  EXPECT_TRUE(figures::internal::Flush());
  figures::internal::Close();  // the help of a run without a file
  figures::internal::Watch();
  figures::internal::KeepLatestRow(true);
  EXPECT_EQ(figures::internal::RowsBuilt(), before + 1);
  EXPECT_EQ(figures::internal::LatestRow(), "2") << "the standing step's number";
  rt::KeyPressed();
  EXPECT_EQ(figures::internal::RowsBuilt(), before + 1) << "standing, no new row";
  ++watched::mark;
  rt::KeyPressed();
  EXPECT_EQ(figures::internal::LatestRow(), "3");
  figures::internal::KeepLatestRow(false);

  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "step\n1\n2\n");
  std::remove(path.c_str());
}
