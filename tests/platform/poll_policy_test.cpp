// The poll points' decisions that the window and the page share: when a key test keeps the pace,
// when a program counts as waiting and how each backend then rests, and which screen is shown.
#include "poll_policy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host.h"
#include "machine_internal.h"
#include "pc.h"
#include "runtime.h"
#include "script.h"
#include "testing.h"

namespace host {
namespace {

// The tests go from pure decisions to the machine itself: pacing and resting are tables of plain
// facts fed to PacingAt and RestAt, while the last two tests start the headless machine, because a
// playing script and a kept screen are state held there. In the first table only a limited key
// test is paced at all. The pending stroke then picks between keeping the pace and letting the
// test through, and for other kinds or without a limit it changes nothing.
TEST(PollPolicy, OnlyALimitedKeyTestIsPacedAndAStrokeLetsItThrough) {
  struct Case {
    PollKind kind;
    bool limited;
    bool strokePending;
    Pacing pacing;
  };
  const Case cases[] = {
      {PollKind::KeyTest, true, false, Pacing::kKept},  {PollKind::KeyTest, true, true, Pacing::kLetThrough},
      {PollKind::KeyTest, false, false, Pacing::kNone}, {PollKind::KeyTest, false, true, Pacing::kNone},
      {PollKind::KeyRead, true, false, Pacing::kNone},  {PollKind::MouseRead, true, false, Pacing::kNone},
      {PollKind::MouseRead, true, true, Pacing::kNone}, {PollKind::Delay, true, false, Pacing::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " limited " << c.limited << " stroke "
                                    << c.strokePending);
    EXPECT_EQ(PacingAt(c.kind, c.limited, c.strokePending), c.pacing);
  }
}

// A clock of 1000 ticks a second; the program last active at 1000, idle after 50 quiet ticks.
TEST(PollPolicy, AWaitingProgramRestsAsItsBackendCan) {
  constexpr uint64_t kTicksPerSecond = 1000;
  // Each variant below flips one fact of this quiet base, so a row that differs from the quiet one
  // shows the effect of that fact alone.
  constexpr RestFacts kQuiet{.scriptPlays = false, .keyWaiting = false, .strokePending = false, .inputArrived = false};
  RestFacts script = kQuiet;
  script.scriptPlays = true;
  RestFacts key = kQuiet;
  key.keyWaiting = true;
  RestFacts stroke = kQuiet;
  stroke.strokePending = true;
  RestFacts input = kQuiet;
  input.inputArrived = true;
  struct Case {
    const char* what;
    RestRules rules;
    int speed;  // steps a second, 0 no limit
    uint64_t now;
    RestFacts facts;
    bool screenChanged;
    Rest rest;
    // Whether RestAt called the screenChanged callback, checked apart from its result: a row may
    // end in kNone with or without having compared the screen.
    bool screenAsked;
  };
  // Quiet must last more than 50 ticks: from 1000, time 1050 is still too early and 1051 is
  // enough. On the page a paced program gets two steps on top. At 10 steps a second a step is 100
  // ticks, so the limit is 1000 + 50 + 200 = 1250; at 2 a second it is 1000 + 50 + 1000 = 2050.
  const Case cases[] = {
      {"window: quiet long enough", kWindowRest, 0, 1051, kQuiet, false, Rest::kUntilInput, true},
      {"page: quiet long enough", kPageRest, 0, 1051, kQuiet, false, Rest::kUntilInput, true},
      {"not quiet long enough yet", kWindowRest, 0, 1050, kQuiet, false, Rest::kNone, false},
      {"drew something not presented yet", kWindowRest, 0, 1051, kQuiet, true, Rest::kNone, true},
      {"input came", kWindowRest, 0, 1051, input, false, Rest::kNone, false},
      {"a key queued: it reads that next", kPageRest, 0, 1051, key, false, Rest::kNone, false},
      {"a stroke still fed", kWindowRest, 0, 1051, stroke, false, Rest::kNone, false},
      {"window: a script plays, a nap", kWindowRest, 0, 1051, script, false, Rest::kNap, true},
      {"window: a script plays and it draws", kWindowRest, 0, 1051, script, true, Rest::kNone, true},
      {"page: a script plays, it never rests", kPageRest, 0, 1051, script, false, Rest::kNone, false},
      // 10 steps a second: the page, which presents during the pace's sleep, waits two steps more.
      {"window: paced, quiet long enough", kWindowRest, 10, 1051, kQuiet, false, Rest::kUntilInput, true},
      {"page: paced, within two steps more", kPageRest, 10, 1250, kQuiet, false, Rest::kNone, false},
      {"page: paced, past two steps more", kPageRest, 10, 1251, kQuiet, false, Rest::kUntilInput, true},
      {"page: paced at 2, within two steps more", kPageRest, 2, 2050, kQuiet, false, Rest::kNone, false},
      {"page: paced at 2, past two steps more", kPageRest, 2, 2051, kQuiet, false, Rest::kUntilInput, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IdleWatch idle;
    idle.Start(1000, 50);
    StepPacer pacer;
    pacer.Start(c.speed, kTicksPerSecond, 0);
    bool asked = false;
    // Notes the call as well as answering, since the result alone can't show that the comparison
    // was skipped.
    const auto screenChanged = [&] {
      asked = true;
      return c.screenChanged;
    };
    EXPECT_EQ(RestAt(c.rules, idle, pacer, kTicksPerSecond, c.now, c.facts, screenChanged), c.rest);
    EXPECT_EQ(asked, c.screenAsked) << "the screen is compared only when it may matter";
  }
}

// With unsigned times, taking the 2000 ticks of slack from 100 would wrap to a huge value and look
// like a long quiet spell. At 100 the program must stay awake though 100 is past the 50 quiet
// ticks; at 2051 the slack leaves 51, just enough.
TEST(PollPolicy, TheSlackOfAPacedStepNeverReachesBeforeTheClocksStart) {
  IdleWatch idle;
  idle.Start(0, 50);
  StepPacer pacer;
  pacer.Start(1, 1000, 0);  // two steps are 2000 ticks, more than the clock has counted
  const auto nothingDrawn = [] { return false; };
  EXPECT_EQ(RestAt(kPageRest, idle, pacer, 1000, 100, RestFacts{}, nothingDrawn), Rest::kNone);
  EXPECT_EQ(RestAt(kPageRest, idle, pacer, 1000, 2051, RestFacts{}, nothingDrawn), Rest::kUntilInput);
}

TEST(PollPolicy, AScriptPlaysUntilItsLastCommandHasRun) {
  platform::StartHeadlessForTest();
  EXPECT_FALSE(ScriptPlays()) << "no script";
  EXPECT_EQ(WaitingRest(ScriptPlays()), Rest::kUntilInput);
  platform::Script script;
  std::string error;
  ASSERT_TRUE(script.Parse("wait 2\nkey a\n", &error)) << error;
  // The run script is the local object itself, not a copy: the CountPoll calls on it below change
  // what ScriptPlays answers.
  platform::SetRunScript(&script);
  script.Start();
  EXPECT_TRUE(ScriptPlays());
  EXPECT_EQ(WaitingRest(ScriptPlays()), Rest::kNap);
  // Stands in for a key test of the program, so the wait counts down without one being made.
  script.CountPoll(PollKind::KeyTest);
  EXPECT_TRUE(ScriptPlays()) << "one key test of the two it waits for";
  script.CountPoll(PollKind::KeyTest);
  EXPECT_FALSE(ScriptPlays()) << "the key typed, nothing left";
  // The script's last command left its key in the machine's queue, so the script is over while its
  // key is still unread.
  EXPECT_TRUE(rt::internal::KeyWaiting());
  // Unhooks the script before the local object goes out of scope.
  platform::SetRunScript(nullptr);
}

// The machine's screen, then the screen a key's handling left (kept once), then the machine's.
TEST(PollPolicy, TheScreenKeptAfterAKeyIsShownOnceInPlaceOfTheMachines) {
  platform::StartHeadlessForTest();
  ScreenToShow screen = TakeScreenToShow();
  EXPECT_FALSE(screen.graphics) << "switched on in text mode";
  EXPECT_FALSE(screen.afterKey);

  pc::EnterGraphicsMode();
  pc::WriteColourRegister(1, 42, 0, 0);  // its red is byte 3
  host::KeyStroke('k', 0);
  // The key has to be read first, as the screen to be kept is the one its handling leaves.
  ASSERT_EQ(rt::ReadKey(), 'k');
  pc::Picture()[100] = 200;  // what the key drew, covered again within its step
  // The copy has to exist by the end of this call, since the next line wipes the pixel that the
  // kept screen must still show as 200.
  pc::ScreenAboutToBeRedrawn();
  pc::Picture()[100] = 0;
  EXPECT_FALSE(rt::KeyPressed());

  screen = TakeScreenToShow();
  ASSERT_TRUE(screen.afterKey);
  EXPECT_TRUE(screen.graphics);
  // Compares addresses, not contents.
  EXPECT_NE(screen.picture, pc::Picture()) << "a copy, not the machine's picture";
  EXPECT_EQ(screen.picture[100], 200);
  EXPECT_EQ(screen.registers[3], 42);

  // The first take used up the kept screen, so this one points straight at the machine's own
  // picture and registers, where pixel 100 is 0 again.
  screen = TakeScreenToShow();
  EXPECT_FALSE(screen.afterKey) << "taken once";
  EXPECT_TRUE(screen.graphics);
  EXPECT_EQ(screen.picture, pc::Picture());
  EXPECT_EQ(screen.registers, pc::ColourRegisters());
  EXPECT_EQ(screen.picture[100], 0);
}

}  // namespace
}  // namespace host
