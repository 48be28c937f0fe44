// A run's input saved with --save-script and replayed: the replay draws the same pictures. Each
// program is driven by its long golden script (keys, moves, presses, pauses of every kind), with a
// dump in the middle and at the end, and the saved script is run again as it is: it takes its own
// options line and ends cleanly where the session ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"

namespace {

const std::string kTop = SOURCE_TOP;
const std::string kFolder = PROGRAM_FOLDER;

// The script with a dump after its first half of lines and one at its end. The script's own dumps
// ("dump final.dump") land in the temporary folder too, never where the test was started.
std::string WithDumps(const std::string& script, const std::string& tag) {
  std::istringstream in(script);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("dump ") && !line.starts_with("dump @/")) line = "dump @/" + tag + "-" + line.substr(5);
    lines.push_back(line);
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i] + "\n";
    if (i + 1 == lines.size() / 2) out += "dump @/" + tag + "-middle.dump\n";
  }
  return out + "dump @/" + tag + "-end.dump\n";
}

struct Case {
  const char* program;
  std::string script;
  std::vector<std::string> options;
};

std::string LongScript(const std::string& program) {
  return testsupport::ReadWholeFile(kTop + "/tests/replays/scripts/" + program + "-long.txt");
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* program : {"diffcomp", "diffvar", "laplace", "wave100", "wave320", "noise3d"}) {
    cases.push_back({program, LongScript(program), {}});
  }
  // A seed of the user's, and the event mouse moved by relative motion and placed without any.
  cases.push_back({"diffcomp", LongScript("diffcomp"), {"--seed", "77"}});
  cases.push_back({"wave100",
                   "wait 20\nmotion 40 -12\nidle 2\nmotion -300 90\npress left\nwait 5\nmotion 8 8\nplace 10 10\n"
                   "wait 5\nrelease left\nkey c\nwait 10\nmotion 1 1\nwait 3\n",
                   {}});
  // Blocking key reads at an empty queue: each look counts as a poll of its own.
  cases.push_back(
      {"platform_test_program", "wait 2\nkey w\nidle 4\nkey b\nwait 3\nkey w\nidle 7\nkey c\nwait 2\n", {}});
  cases.push_back({"diffcomp", "wait 5\nplace 100 50\nwait 2\nmove 30 40\nidle 3\nkey a\nwait 4\nkey x\nwait 6\n", {}});
  return cases;
}

TEST(SavedScript, ReplayingASavedRunDrawsTheSamePictures) {
  const std::filesystem::path stray = std::filesystem::current_path() / "final.dump";
  std::filesystem::remove(stray);
  int index = 0;
  for (const Case& c : Cases()) {
    const std::string tag = "run" + std::to_string(index++);
    const std::string saved = testsupport::TempFile(tag + "-saved.txt");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--save-script", saved});
    const auto first = testsupport::RunHeadless(kFolder + "/" + c.program, WithDumps(c.script, tag), args);
    const std::string log = testsupport::ReadWholeFile(saved);
    ASSERT_FALSE(log.empty()) << c.program << ": nothing saved; " << first.err;
    ASSERT_NE(log.find("\n# options:"), std::string::npos) << "no options line in:\n" << log.substr(0, 400);
    EXPECT_TRUE(log.ends_with("\nend\n")) << "a saved session says where it ended";
    EXPECT_NE(first.err.find(": session saved as a script to "), std::string::npos) << first.err;

    // The replay writes its dumps under other names, and ends cleanly whether the first run ended
    // itself or ran out of script.
    const std::string replayScript = testsupport::ReplaceAll(log, tag + "-", tag + "-again-");
    const auto again = testsupport::RunHeadless(kFolder + "/" + c.program, replayScript);
    EXPECT_EQ(again.status, 0) << c.program << " " << tag << ": " << again.err;
    EXPECT_EQ(again.err, "") << c.program << " " << tag;
    for (const char* part : {"-middle.dump", "-end.dump"}) {
      // A run that ends itself (laplace's "fin") writes no last dump, nor does its replay.
      const bool wrote = std::filesystem::exists(testsupport::TempFile(tag + part));
      EXPECT_EQ(std::filesystem::exists(testsupport::TempFile(tag + "-again" + part)), wrote) << c.program << part;
      if (!wrote) continue;
      const testsupport::Picture was = testsupport::LoadDump(testsupport::TempFile(tag + part));
      const testsupport::Picture now = testsupport::LoadDump(testsupport::TempFile(tag + "-again" + part));
      EXPECT_TRUE(was.pixels == now.pixels && was.registers == now.registers)
          << c.program << " " << tag << part << " differs in the replay; saved script begins:\n"
          << log.substr(0, 600);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(stray)) << "a script's dump landed where the test was started";
}

// The options line is taken under the command line's: one given there wins, and a line naming
// anything but what makes a replay the same is refused before the run.
TEST(SavedScript, TheOptionsLineIsTakenAndTheCommandLineWins) {
  const std::string saved = testsupport::TempFile("seeded-saved.txt");
  const std::string script = "wait 30\nkey a\nwait 20\ndump @/seeded.dump\n";
  const auto first = testsupport::RunHeadless(kFolder + "/diffcomp", script, {"--seed", "77", "--save-script", saved});
  const std::string log = testsupport::ReadWholeFile(saved);
  ASSERT_NE(log.find("# options: --draws 2 --seed 77"), std::string::npos) << first.err << log;
  const testsupport::Picture was = testsupport::LoadDump(testsupport::TempFile("seeded.dump"));
  const struct {
    std::vector<std::string> args;
    bool same;
  } cases[] = {{{}, true}, {{"--seed", "77"}, true}, {{"--seed", "78"}, false}, {{"--seed=5"}, false}};
  for (const auto& c : cases) {
    const auto again =
        testsupport::RunHeadless(kFolder + "/diffcomp", testsupport::ReplaceAll(log, "seeded", "again"), c.args);
    EXPECT_EQ(again.status, 0) << again.err;
    const testsupport::Picture now = testsupport::LoadDump(testsupport::TempFile("again.dump"));
    EXPECT_EQ(was.pixels == now.pixels, c.same) << ::testing::PrintToString(c.args);
  }
  const struct {
    const char* line;
    const char* err;
  } refused[] = {
      {"# options: --record x.gif",
       "wave100: script:2: '--record' is none of the options a script's options line takes (--draws, --seed, "
       "--no-mouse, "
       "--shot-scale, --square-pixels, --speed, --record-fps)\n"},
      {"# options: --seed x", "wave100: script:2: bad value 'x' for --seed (a whole number 0..18446744073709551615)\n"},
      {"# options: --seed", "wave100: script:2: --seed needs a value\n"},
      {"# options: stray", "wave100: script:2: unexpected argument 'stray' (the program takes options only)\n"},
  };
  for (const auto& c : refused) {
    const auto run =
        testsupport::RunHeadless(kFolder + "/wave100", std::string("# a session\n") + c.line + "\nwait 2\nend\n");
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.err, c.err) << c.line;
  }
}

// A script saved before the draws' layout had a number (no --draws on its options line) or under
// another one would replay differently: one line says so and the run starts without it, which
// headless, where the script is the whole run, ends it. This build's own layout plays.
TEST(SavedScript, ARunSavedUnderAnotherDrawsLayoutIsAnsweredInOneLineAndNotPlayed) {
  const std::string head =
      "# laplace: a session's input; replay it with\n#   laplace --headless --script FILE and "
      "the options below\n";
  const std::string body = "wait 3\ndump @/draws-version.dump\n";
  for (const char* options : {"# options:", "# options: --draws 1", "# options: --draws 3 --seed 2"}) {
    SCOPED_TRACE(options);
    std::filesystem::remove(testsupport::TempFile("draws-version.dump"));
    const auto run = testsupport::RunHeadless(kFolder + "/laplace", head + options + "\n" + body, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "laplace: this script was saved by an earlier build, whose random draws differ: it would not "
              "replay the same, so laplace starts without it\n");
    EXPECT_FALSE(std::filesystem::exists(testsupport::TempFile("draws-version.dump"))) << "the script was played";
  }
  const auto current = testsupport::RunHeadless(kFolder + "/laplace", head + "# options: --draws 2\n" + body, {});
  EXPECT_TRUE(std::filesystem::exists(testsupport::TempFile("draws-version.dump"))) << current.err;
  EXPECT_EQ(current.err.find("earlier build"), std::string::npos) << current.err;
}

// The page replays shared runs only of its own layout: it must know the one this build saves.
TEST(SavedScript, ThePageKnowsTheDrawsLayoutTheScriptsAreSavedWith) {
  const std::string saved = testsupport::TempFile("draws-saved.txt");
  testsupport::RunHeadless(kFolder + "/laplace", "wait 2\n", {"--save-script", saved});
  const std::string log = testsupport::ReadWholeFile(saved);
  const std::size_t at = log.find("\n# options: --draws ");
  ASSERT_NE(at, std::string::npos) << log.substr(0, 400);
  const std::string version = log.substr(at + 20, log.find_first_not_of("0123456789", at + 20) - (at + 20));
  const std::string page = testsupport::ReadWholeFile(kTop + "/web/page/share.js");
  EXPECT_NE(page.find("const DRAWS_VERSION = " + version + ";"), std::string::npos) << "saved with version " << version;
}

TEST(SavedScript, ATargetThatCannotBeWrittenStopsBeforeTheRun) {
  const auto run = testsupport::RunHeadless(kFolder + "/wave100", "wait 2\nkey Escape\n",
                                            {"--save-script", testsupport::TempDir() + "/no/such/folder.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot write the script file"), std::string::npos) << run.err;
}

}  // namespace
