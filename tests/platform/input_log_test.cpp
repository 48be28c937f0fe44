// The input log on the test machine: every keystroke the window or the page can give is written in
// a word the script reads back as the same keystroke, and each kind of input as its command.
#include <gtest/gtest.h>

#include <vector>

#include "host.h"
#include "draw_lanes.h"
#include "input_log.h"
#include "machine_internal.h"
#include "pc_keys.h"
#include "runtime.h"
#include "script.h"
#include "testing.h"

namespace {

using Op = platform::Script::Op;

// Puts the log through the script parser that a replay would use, so the tests compare commands
// and not text. A parse failure is reported with the whole log, and the script is still returned,
// which is why the callers go on to check what it holds.
platform::Script ParsedLog() {
  platform::Script script;
  std::string error;
  EXPECT_TRUE(script.Parse(platform::InputLogText(), &error)) << error << "\n" << platform::InputLogText();
  return script;
}

TEST(InputLog, EveryKeystrokeReadsBackAsTheSameKeystroke) {
  std::vector<pc::KeyCode> keys;
  for (const pc::NamedKey& key : pc::NamedKeys()) keys.push_back(key.code);
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // CtrlLetter and AltLetter give an empty optional for anything but a letter; within a to z the
    // dereference is valid.
    keys.push_back(*pc::CtrlLetter(letter));
    keys.push_back(*pc::AltLetter(letter));
  }
  // Character 0 is left out, since it marks a key known by its scan code alone. Some codes occur
  // twice, such as 1 for Ctrl+A and again here, and the log must keep both.
  for (int c = 1; c <= 255; ++c) keys.push_back({static_cast<uint8_t>(c), 0});

  platform::StartHeadlessForTest();
  platform::StartInputLog();
  // These are far more strokes than the 15 the keyboard queue holds, and nothing reads them. The
  // log must record a stroke even when the queue drops it.
  for (const pc::KeyCode key : keys) host::KeyStroke(key.character, key.scanCode);
  std::vector<pc::KeyCode> read;
  const platform::Script log = ParsedLog();
  for (const auto& command : log.Commands()) {
    // For a key command, a is the character and b the scan code; other commands in the log are
    // passed over.
    if (command.op == Op::Key) read.push_back({static_cast<uint8_t>(command.a), static_cast<uint8_t>(command.b)});
  }
  EXPECT_EQ(read, keys);
  platform::StartHeadlessForTest();
}

TEST(InputLog, EachInputIsItsCommandAtThePollWhereItCame) {
  platform::StartHeadlessForTest();
  platform::StartInputLog();
  host::PointerMoveTo(-5, 300);  // before any poll: inside the first
  platform::CountPollInInputLog();
  platform::CountPollInInputLog();
  host::Button(true, true);  // during the third
  host::PointerMickeys(-7, 12);
  platform::CountPollInInputLog();
  host::PointerPlacedAt(40, 50);
  host::Button(false, false);
  platform::NotePictureInInputLog("shot", "a.png");

  const platform::Script script = ParsedLog();
  // An Idle counts polls since the previous pause. The move falls in poll 1, the button and the
  // motion in poll 3 (2 further on), the rest in poll 4 (1 further on). Inputs within one poll
  // have no Idle between them. Positions are logged as they came, so -5 and 300 are not clamped.
  const struct {
    Op op;
    int64_t a, b;
  } expected[] = {{Op::Idle, 1, 0}, {Op::Move, -5, 300}, {Op::Idle, 2, 0},   {Op::Button, 1, 1}, {Op::Motion, -7, 12},
                  {Op::Idle, 1, 0}, {Op::Place, 40, 50}, {Op::Button, 0, 0}, {Op::Shot, 0, 0}};
  // Must stop the test on a mismatch, because the loop indexes both lists by the same count.
  ASSERT_EQ(script.Commands().size(), std::size(expected)) << platform::InputLogText();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& command = script.Commands()[i];
    EXPECT_EQ(command.op, expected[i].op) << i;
    if (command.op != Op::Shot) {
      EXPECT_EQ(command.a, expected[i].a) << i;
      EXPECT_EQ(command.b, expected[i].b) << i;
    }
  }
  EXPECT_EQ(script.Commands().back().file, "a.png");
  platform::StartHeadlessForTest();
}

TEST(InputLog, TheOptionsLineNamesTheDrawsLayoutAndTheSeedTheRunTook) {
  platform::StartHeadlessForTest();
  platform::StartInputLog();
  const std::string draws = "# options: --draws " + std::to_string(rt::kDrawLayoutVersion);
  // The line end right after the version proves that no seed follows it.
  EXPECT_NE(platform::InputLogText().find(draws + "\n"), std::string::npos) << "a fixed initial state: no seed";
  rt::Randomize();
  const std::optional<uint64_t> seed = rt::internal::LastSeed();
  ASSERT_TRUE(seed);
  // The same log now names a seed, so its text takes in what happened after the log was started.
  EXPECT_NE(platform::InputLogText().find(draws + " --seed " + std::to_string(*seed) + "\n"), std::string::npos)
      << platform::InputLogText();
  // Screenshots the window took at a scale: the replay's shots take it too.
  platform::NoteShotScaleInInputLog(3);
  EXPECT_NE(platform::InputLogText().find(" --shot-scale 3\n"), std::string::npos) << platform::InputLogText();
  // Noting the scale also sets the one in force, not just the text.
  EXPECT_EQ(platform::ShotScale(), 3);
  platform::StartHeadlessForTest();
}

}  // namespace
