// Whatever the script, a headless run of a program ends and says why: the loops of laplace that
// only read the mouse (its button bar, frame tool and colour picker) included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"

namespace {

const std::string kFolder = PROGRAM_FOLDER;

TEST(ProgramEnd, LaplaceMouseLoopsEndTheRunWithTheLine) {
  const struct {
    const char* script;
    const char* err;
  } cases[] = {
      // The title reads a, the bar then waits for a click without a key test.
      {"key a\nwait 3\n",
       "laplace: script:2: wait 3 saw no key test in 1000000 polls: the program reads only the mouse here (idle counts "
       "mouse reads)\n"},
      // The title reads one key, the other stays queued while the bar waits for a click.
      {"key a\nkey b\n",
       "laplace: script:2: the script ran out here with a key still queued that the program has not read in 1000000 "
       "polls (it reads only the mouse here)\n"},
      // In the frame tool, with the button held.
      {"key a\nidle 5\nmove 20 195\nidle 3\npress left\nidle 3\nrelease left\nidle 3\npress left\nwait 10\n",
       "laplace: script:10: wait 10 saw no key test in 1000000 polls: the program reads only the mouse here (idle "
       "counts "
       "mouse reads)\n"},
      {"key a\nidle 5\nkey Space\n",
       "laplace: script:3: the script ran out here with a key still queued that the program "
       "has not read in 1000000 polls (it reads only the mouse here)\n"},
      {"key a\nidle 5\n", "laplace: script:2: the script ran out here while the program still runs\n"},
  };
  for (const auto& c : cases) {
    const auto run = testsupport::RunHeadless(kFolder + "/laplace", c.script);
    EXPECT_EQ(run.status, 3) << c.script;
    EXPECT_EQ(run.err, c.err) << c.script;
  }
}

TEST(ProgramEnd, EveryProgramEndsWhenItsScriptRunsOut) {
  for (const char* program : {"diffcomp", "diffvar", "laplace", "wave100", "wave320", "noise3d"}) {
    const auto run = testsupport::RunHeadless(kFolder + "/" + program, "wait 3\nkey x\nkey Space\n");
    EXPECT_EQ(run.status, 3) << program << ": " << run.err;
    EXPECT_TRUE(run.err.starts_with(std::string(program) + ": script:3: the script ran out here"))
        << program << ": " << run.err;
  }
}

// Whatever the platform says on standard error, failing or announcing, is one line that begins
// with the program's name ("wave100: script:1: ..."), as the options' errors do.
TEST(ProgramEnd, EveryMessageNamesTheProgramFirstOnOneLine) {
  const std::string folder = testsupport::TempDir();
  const std::string nowhere = folder + "/no-such-folder";
  const struct {
    const char* program;
    const char* script;  // none: no --script
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string said;  // what follows "PROGRAM: "
  } cases[] = {
      {"wave100", "fly\n", {}, {}, 2, "script:1: unknown command 'fly'"},
      {"wave100", "# a session\n# options: --seed x\nend\n", {}, {}, 2, "script:2: bad value 'x' for --seed"},
      {"wave100", "wait 3\n", {}, {}, 3, "script:1: the script ran out here while the program still runs"},
      {"laplace", "key a\nwait 3\n", {}, {}, 3, "script:2: wait 3 saw no key test"},
      {"wave320", "wait 2\nshot @/x.png\n", {}, {}, 1, "script:2: cannot write " + nowhere + "/x.png"},
      {"wave100", "wait 2\nend\n", {"--record", nowhere + "/x.gif"}, {}, 2, "cannot record into " + nowhere},
      {"wave100", "wait 2\nend\n", {"--save-script", nowhere + "/s.txt"}, {}, 2, "cannot write the script file"},
      {"wave100",
       "wait 2\nend\n",
       {"--save-script", folder + "/saved.txt"},
       {},
       0,
       "session saved as a script to " + folder + "/saved.txt"},
      {"wave100", "wait 2\nend\n", {"--figures", "/dev/full"}, {}, 1, "cannot write /dev/full"},
      {"noise3d", "wait 2\nend\n", {}, {"LATTICE_REPORT_BLOCKS=1"}, 0, "memory blocks held at the end: "},
      // Its noise fills 1 MB within 400 steps.
      {"noise3d",
       "wait 400\nend\n",
       {"--record", folder + "/cap.gif", "--record-max", "1"},
       {},
       0,
       "recording stopped at the size cap of 1 MB: written to " + folder + "/cap.gif"},
      {"wave100", "key a\nend\n", {"--record", folder + "/none.gif"}, {}, 0, "recording not written: no picture"},
      {"diffvar", nullptr, {"--headless", "--bogus"}, {}, 2, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + (c.script != nullptr ? c.script : "") + " " +
                 ::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    if (c.script != nullptr) {
      std::string text = c.script;
      for (std::size_t at; (at = text.find("@/")) != std::string::npos;) text.replace(at, 2, nowhere + "/");
      std::ofstream(folder + "/messages.txt") << text;
      args.insert(args.begin(), {"--headless", "--script", folder + "/messages.txt"});
    }
    const auto run = testsupport::RunCommand(kFolder + "/" + c.program, args, c.env);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string prefix = std::string(c.program) + ": ";
    ASSERT_TRUE(run.err.ends_with('\n')) << run.err;
    std::istringstream lines(run.err);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      EXPECT_TRUE(line.starts_with(prefix)) << line;
    }
    EXPECT_EQ(count, 1) << run.err;
    EXPECT_TRUE(run.err.starts_with(prefix + c.said)) << run.err;
  }
}

}  // namespace
