// The input script: its checks, its key names, and how its pauses count the program's polls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "host.h"
#include "pc.h"
#include "runtime.h"
#include "script.h"
#include "testing.h"

namespace {

TEST(ScriptParse, BadLinesNameTheirLine) {
  const struct {
    // A string_view rather than a char pointer, so that a case can hold a NUL byte: "key \0" is
    // given as 5 bytes, where a plain C string would end after the space.
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"jump 3", "script:1: unknown command 'jump'"},
      {"# comment\n\n   key\n", "script:3: key needs an argument"},
      {"key a\nkey Foo", "script:2: unknown key 'Foo'"},
      {"key 256", "script:1: unknown key '256' (a visible character ! to ~, a code 01..255 of two or more digits"},
      {"key 00", "script:1: unknown key '00'"},
      {"key escape", "script:1: unknown key 'escape'"},
      {"key a b", "script:1: unexpected 'b' after key"},
      // A single byte is a key only when it is a visible character.
      {std::string_view("key \0", 5), "script:1: unknown key '\\x00'"},
      {"key \x01", "script:1: unknown key '\\x01'"},
      {"key \x7F", "script:1: unknown key '\\x7F'"},
      {"key \xE9", "script:1: unknown key '\\xE9'"},
      {"key \xC3\xA9", "script:1: unknown key '\\xC3\\xA9'"},
      {"move 1", "script:1: move needs two arguments"},
      {"move a 2", "script:1: move needs two whole numbers X Y from -1000000 to 1000000 (picture pixels), not 'a'"},
      {"move 1 2.5", "script:1: move needs two whole numbers X Y from -1000000 to 1000000 (picture pixels), not '2.5'"},
      {"move 1000001 0",
       "script:1: move needs two whole numbers X Y from -1000000 to 1000000 (picture pixels), not '1000001'"},
      {"move 0 -1000001",
       "script:1: move needs two whole numbers X Y from -1000000 to 1000000 (picture pixels), not '-1000001'"},
      {"motion 3", "script:1: motion needs two arguments"},
      {"motion 1 x", "script:1: motion needs two whole numbers DX DY from -1000000 to 1000000 (mickeys), not 'x'"},
      {"place 0 1000001",
       "script:1: place needs two whole numbers X Y from -1000000 to 1000000 (picture pixels), not '1000001'"},
      {"key Alt+", "script:1: unknown key 'Alt+'"},
      {"key Alt+1", "script:1: unknown key 'Alt+1'"},
      {"key alt+q", "script:1: unknown key 'alt+q'"},
      {"press middle", "script:1: press needs left or right, not 'middle'"},
      {"release", "script:1: release needs an argument"},
      {"wait 0", "script:1: wait needs a count from 1 to 9223372036854775807, not '0'"},
      {"wait -3", "script:1: wait needs a count from 1 to 9223372036854775807, not '-3'"},
      {"wait 9223372036854775808",
       "script:1: wait needs a count from 1 to 9223372036854775807, not '9223372036854775808'"},
      {"idle x", "script:1: idle needs a count from 1 to 9223372036854775807, not 'x'"},
      {"idle +5", "script:1: idle needs a count from 1 to 9223372036854775807, not '+5'"},
      {"wait 1\r\nshot", "script:2: shot needs an argument"},
      {"dump a b", "script:1: unexpected 'b' after dump"},
      {"Key a", "script:1: unknown command 'Key'"},
  };
  for (const auto& c : cases) {
    platform::Script script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    // Only the start is compared, because some expected texts are cut short: the one for '256'
    // stops inside its bracket. Text after the given part may change without failing this test.
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << " gave: " << error;
  }
}

TEST(ScriptParse, MessagesEscapeBytesAndCutLongWords) {
  platform::Script script;
  std::string error;
  // The explicit length keeps the leading NUL from ending the text at once. In the message the NUL
  // shows as \x00 and the backslash as \x5C, so an escape can't be mistaken for typed text.
  EXPECT_FALSE(script.Parse(std::string_view("\0jump\\ 1", 9), &error));
  EXPECT_EQ(error, "script:1: unknown command '\\x00jump\\x5C'") << "a NUL no longer cuts the message";

  const std::string huge(1 << 20, 'z');
  // A long word is quoted by its first 40 bytes, followed by its full length, here 1 << 20 =
  // 1048576 bytes.
  EXPECT_FALSE(script.Parse("key a\npress " + huge, &error));
  EXPECT_EQ(error, "script:2: press needs left or right, not '" + std::string(40, 'z') + "'... (1048576 bytes)");

  // The added \xFF lies past the 40 bytes shown, so it appears only in the count, which rises by
  // one to 1048577.
  EXPECT_FALSE(script.Parse("wait 1\n" + huge + "\xFF", &error));
  EXPECT_EQ(error, "script:2: unknown command '" + std::string(40, 'z') + "'... (1048577 bytes)");
}

TEST(ScriptParse, ValuesAtTheirLimitsAreTaken) {
  platform::Script script;
  std::string error;
  // The ends of the ranges themselves are valid; the bad-line cases above hold the values just
  // outside, such as 1000001 and 9223372036854775808.
  ASSERT_TRUE(script.Parse("move -1000000 1000000\nwait 9223372036854775807\nidle 1", &error)) << error;
  ASSERT_EQ(script.Commands().size(), 3u);
  EXPECT_EQ(script.Commands()[0].a, -1000000);
  EXPECT_EQ(script.Commands()[0].b, 1000000);
  EXPECT_EQ(script.Commands()[1].a, INT64_MAX);
}

TEST(ScriptParse, CommentsBlanksAndLineEndings) {
  platform::Script script;
  std::string error;
  ASSERT_TRUE(script.Parse("# start\n\n  key a   # typed\r\nmove -10 300\n\tpress left\nkey #\nwait 1 # pause", &error))
      << error;
  ASSERT_EQ(script.Commands().size(), 5u);
  EXPECT_EQ(script.Commands()[0].a, 'a');
  EXPECT_EQ(script.Commands()[1].a, -10);
  EXPECT_EQ(script.Commands()[1].b, 300);
  EXPECT_EQ(script.Commands()[3].a, '#') << "a lone # after key is the key";
  EXPECT_EQ(script.Commands()[4].line, 7);
}

// The draws' layout a saved script names on its first options line.
TEST(ScriptParse, TheOptionsLineNamesTheDrawsLayout) {
  const struct {
    const char* text;
    // 0 means no options line, 1 an options line that names no layout, and -1 a value that is no
    // number.
    int version;
  } cases[] = {
      {"key a\n", 0},                       // written by hand: none
      {"# options: --seed 3\nkey a\n", 1},  // saved before the layout had a number
      {"# options:\nkey a\n", 1},
      {"# options: --draws 2 --seed 3\nkey a\n", 2},
      {"# a comment\n# options: --seed 3 --draws 7\nkey a\n", 7},
      {"# options: --draws 2\n# options: --draws 1\nkey a\n", 2},  // the first line counts
      {"# options: --draws two\nkey a\n", -1},                     // none this build makes
      {"#options: --draws 2\nkey a\n", 0},                         // not an options line
  };
  for (const auto& c : cases) {
    platform::Script script;
    std::string error;
    ASSERT_TRUE(script.Parse(c.text, &error)) << error;
    EXPECT_EQ(script.DrawsVersion(), c.version) << c.text;
  }
}

// Returns the codes a script types before its first pause. Start carries out the commands up to
// that pause, and the loop then empties the key queue. The restart of the test machine comes
// first, so keys left by an earlier case can't mix in.
std::vector<uint8_t> TypedBy(const std::string& text) {
  platform::StartHeadlessForTest();
  platform::Script script;
  std::string error;
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning a vector can't do.
  EXPECT_TRUE(script.Parse(text, &error)) << error;
  script.Start();
  std::vector<uint8_t> codes;
  // The test before each read matters, since ReadKey on an empty queue waits for a key.
  while (rt::KeyPressed()) {
    codes.push_back(rt::ReadKey());
  }
  return codes;
}

TEST(ScriptKeys, CharactersCodesAndNames) {
  const struct {
    const char* key;
    // One key can give two codes: Up gives 0 and then 72. A single digit is the character, so "5"
    // gives '5', while two or more digits are a code, so "07" and "007" both give 7.
    std::vector<uint8_t> codes;
  } cases[] = {
      {"a", {'a'}},      {"A", {'A'}},        {"5", {'5'}},        {"#", {'#'}},       {"0", {'0'}},
      {"!", {'!'}},      {"~", {'~'}},        {"01", {1}},         {"07", {7}},        {"007", {7}},
      {"10", {10}},      {"27", {27}},        {"255", {255}},      {"Escape", {27}},   {"Space", {32}},
      {"Enter", {13}},   {"Tab", {9}},        {"Backspace", {8}},  {"Up", {0, 72}},    {"Down", {0, 80}},
      {"Left", {0, 75}}, {"Right", {0, 77}},  {"Home", {0, 71}},   {"End", {0, 79}},   {"PgUp", {0, 73}},
      {"PgDn", {0, 81}}, {"Insert", {0, 82}}, {"Delete", {0, 83}}, {"F1", {0, 59}},    {"F10", {0, 68}},
      {"F11", {0, 133}}, {"F12", {0, 134}},   {"Alt+Q", {0, 16}},  {"Alt+a", {0, 30}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypedBy(std::string("key ") + c.key), c.codes) << c.key;
  }
}

TEST(ScriptPauses, WaitCountsKeyTestsIdleCountsEveryPoll) {
  platform::StartHeadlessForTest();
  platform::Script script;
  std::string error;
  ASSERT_TRUE(script.Parse("key a\nwait 2\nkey b\nidle 3\nkey c\nwait 1", &error)) << error;
  script.Start();
  // Empties the queue. Its own KeyPressed calls don't advance the script, which was not set as the
  // run's script; only the CountPoll calls below do.
  auto typed = [] {
    std::vector<uint8_t> codes;
    while (rt::KeyPressed()) {
      codes.push_back(rt::ReadKey());
    }
    return codes;
  };
  EXPECT_EQ(typed(), std::vector<uint8_t>{'a'}) << "before the first pause";
  script.CountPoll(host::PollKind::KeyRead);
  script.CountPoll(host::PollKind::MouseRead);
  script.CountPoll(host::PollKind::Delay);
  // The first key test of wait 2. The read, the mouse read and the delay before it count nothing,
  // so one more test is needed before b is typed.
  script.CountPoll(host::PollKind::KeyTest);
  EXPECT_TRUE(typed().empty()) << "a wait counts key tests only";
  script.CountPoll(host::PollKind::KeyTest);
  EXPECT_EQ(typed(), std::vector<uint8_t>{'b'});
  // For idle 3 the mouse read is one and the key read two, with the delay between them left out;
  // the key test below makes three and c is typed.
  script.CountPoll(host::PollKind::MouseRead);
  script.CountPoll(host::PollKind::Delay);
  script.CountPoll(host::PollKind::KeyRead);
  EXPECT_TRUE(typed().empty()) << "delays are no polls for idle";
  script.CountPoll(host::PollKind::KeyTest);
  EXPECT_EQ(typed(), std::vector<uint8_t>{'c'});
  EXPECT_FALSE(script.Ended()) << "a trailing wait still pauses";
  script.CountPoll(host::PollKind::KeyTest);
  EXPECT_TRUE(script.Ended());
}

}  // namespace

namespace {

// A script parsed and started on a fresh test machine.
struct Played {
  platform::Script script;
  // Building a second Played in the same test restarts the machine, so keys queued by the first
  // one are gone.
  explicit Played(const char* text) {
    platform::StartHeadlessForTest();
    std::string error;
    EXPECT_TRUE(script.Parse(text, &error)) << error;
    script.Start();
  }
  // Hands the polls straight to the script, without a program that makes them, which keeps a
  // million of them cheap.
  void Polls(host::PollKind kind, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
      script.CountPoll(kind);
    }
  }
};

// The expected messages below spell this limit out as 1000000, so a change of the constant needs
// new texts too.
constexpr uint64_t kStall = platform::Script::kStallPolls;

TEST(ScriptStall, AWaitThatSeesOnlyMouseReadsIsStuckAfterTheLimit) {
  Played played("key a\nwait 3\nkey b\n");
  played.Polls(host::PollKind::MouseRead, kStall - 1);
  EXPECT_EQ(played.script.StallMessage(), "");
  // This test also uses up one of the three that wait 3 asks for, so the script is still in the
  // same pause afterwards.
  played.Polls(host::PollKind::KeyTest, 1);
  played.Polls(host::PollKind::MouseRead, kStall - 1);
  played.Polls(host::PollKind::Delay, 10);
  EXPECT_EQ(played.script.StallMessage(), "") << "a key test starts the count again; delays are no polls";
  // A key read is a poll but no key test, so it completes the kStall polls in a row.
  played.Polls(host::PollKind::KeyRead, 1);
  EXPECT_EQ(played.script.StallMessage(),
            "script:2: wait 3 saw no key test in 1000000 polls: the program reads only the mouse here (idle "
            "counts mouse reads)");
}

TEST(ScriptStall, IdleIsNeverStuck) {
  Played played("idle 2000000\nkey a\n");
  // 1000005 polls pass the stall limit but leave 999995 of the idle to go, so the script has
  // neither stalled nor ended.
  played.Polls(host::PollKind::MouseRead, kStall + 5);
  EXPECT_EQ(played.script.StallMessage(), "");
  EXPECT_FALSE(played.script.Ended());
}

TEST(ScriptStall, ARunThatOutlivesItsScriptEndsUnlessAKeyWaitsToBeRead) {
  Played played("# two keys\nkey a\nkey b\n\n");
  EXPECT_TRUE(played.script.Ended());
  // The argument tells whether a key is still queued. Without one nothing is left for the program
  // to read, so the message comes at once, with no polls counted.
  EXPECT_EQ(played.script.RanOutMessage(false), "script:3: the script ran out here while the program still runs");
  EXPECT_EQ(played.script.RanOutMessage(true), "") << "a queued key may still be read";
  played.Polls(host::PollKind::MouseRead, kStall - 1);
  EXPECT_EQ(played.script.RanOutMessage(true), "");
  played.Polls(host::PollKind::KeyRead, 1);
  // Here a key test counts towards the limit, unlike in a wait, where it starts the count again: a
  // program that tests for keys but doesn't read them gets the message too.
  played.Polls(host::PollKind::KeyTest, kStall - 1);
  EXPECT_EQ(played.script.RanOutMessage(true), "") << "a key read starts the count again";
  played.Polls(host::PollKind::MouseRead, 1);
  EXPECT_EQ(played.script.RanOutMessage(true),
            "script:3: the script ran out here with a key still queued that the program has not read in 1000000 "
            "polls (it reads only the mouse here)");

  // The count starts when the script runs out: a long run without key reads before is no stall.
  Played afterLongRun("wait 1000001\nkey Escape\n");
  // The last of these tests ends the wait and types Escape. Had the earlier polls counted, the
  // limit of 1000000 would already be passed and the message would appear at once.
  afterLongRun.Polls(host::PollKind::KeyTest, 1000001);
  EXPECT_TRUE(afterLongRun.script.Ended());
  EXPECT_EQ(afterLongRun.script.RanOutMessage(true), "");

  // With no command there is no line to name, so the message begins with "script:" alone.
  Played empty("# nothing\n");
  EXPECT_EQ(empty.script.RanOutMessage(false), "script: no commands, and the program still runs");

  Played waiting("wait 1\n");
  EXPECT_EQ(waiting.script.RanOutMessage(false), "") << "not run out while a pause lasts";
}

}  // namespace
