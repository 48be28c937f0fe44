// The input script: its checks, its key names, and how its pauses count the program's polls.
#include <gtest/gtest.h>

#include <vector>

#include "host.h"
#include "pc.h"
#include "runtime.h"
#include "script.h"
#include "start.h"

namespace {

TEST(ScriptParse, BadLinesNameTheirLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"jump 3", "script:1: unknown command 'jump'"},
      {"# comment\n\n   key\n", "script:3: key needs an argument"},
      {"key a\nkey Foo", "script:2: unknown key 'Foo'"},
      {"key 256", "script:1: unknown key '256'"},
      {"key 00", "script:1: unknown key '00'"},
      {"key escape", "script:1: unknown key 'escape'"},
      {"key a b", "script:1: unexpected 'b' after key"},
      {"move 1", "script:1: move needs two arguments"},
      {"move a 2", "script:1: move needs two whole numbers"},
      {"move 1 2.5", "script:1: move needs two whole numbers"},
      {"press middle", "script:1: press needs left or right, not 'middle'"},
      {"release", "script:1: release needs an argument"},
      {"wait 0", "script:1: wait needs a count of at least 1, not '0'"},
      {"wait -3", "script:1: wait needs a count of at least 1"},
      {"idle x", "script:1: idle needs a count of at least 1"},
      {"wait 1\r\nshot", "script:2: shot needs an argument"},
      {"dump a b", "script:1: unexpected 'b' after dump"},
      {"Key a", "script:1: unknown command 'Key'"},
  };
  for (const auto& c : cases) {
    platform::Script script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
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

std::vector<uint8_t> TypedBy(const std::string& text) {
  platform::StartHeadlessForTest();
  platform::Script script;
  std::string error;
  EXPECT_TRUE(script.Parse(text, &error)) << error;
  script.Start();
  std::vector<uint8_t> codes;
  while (rt::KeyPressed()) {
    codes.push_back(rt::ReadKey());
  }
  return codes;
}

TEST(ScriptKeys, CharactersCodesAndNames) {
  const struct {
    const char* key;
    std::vector<uint8_t> codes;
  } cases[] = {
      {"a", {'a'}},       {"A", {'A'}},          {"5", {'5'}},          {"#", {'#'}},
      {"27", {27}},       {"255", {255}},        {"Escape", {27}},      {"Space", {32}},
      {"Enter", {13}},    {"Tab", {9}},          {"Backspace", {8}},    {"Up", {0, 72}},
      {"Down", {0, 80}},  {"Left", {0, 75}},     {"Right", {0, 77}},    {"Home", {0, 71}},
      {"End", {0, 79}},   {"PgUp", {0, 73}},     {"PgDn", {0, 81}},     {"Insert", {0, 82}},
      {"Delete", {0, 83}}, {"F1", {0, 59}},      {"F10", {0, 68}},      {"F11", {0, 133}},
      {"F12", {0, 134}},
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
  script.CountPoll(host::PollKind::KeyTest);
  EXPECT_TRUE(typed().empty()) << "a wait counts key tests only";
  script.CountPoll(host::PollKind::KeyTest);
  EXPECT_EQ(typed(), std::vector<uint8_t>{'b'});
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
