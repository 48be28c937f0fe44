// Whatever the script, a headless run of a program ends and says why: the loops of laplace that
// only read the mouse (its button bar, frame tool and colour picker) included.
#include <gtest/gtest.h>

#include <string>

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
       "script:2: wait 3 saw no key test in 1000000 polls: the program reads only the mouse here (idle counts "
       "mouse reads)\n"},
      // The title reads one key, the other stays queued while the bar waits for a click.
      {"key a\nkey b\n",
       "script:2: the script ran out here with a key still queued that the program has not read in 1000000 "
       "polls (it reads only the mouse here)\n"},
      // In the frame tool, with the button held.
      {"key a\nidle 5\nmove 20 195\nidle 3\npress left\nidle 3\nrelease left\nidle 3\npress left\nwait 10\n",
       "script:10: wait 10 saw no key test in 1000000 polls: the program reads only the mouse here (idle counts "
       "mouse reads)\n"},
      {"key a\nidle 5\nkey Space\n",
       "script:3: the script ran out here with a key still queued that the program "
       "has not read in 1000000 polls (it reads only the mouse here)\n"},
      {"key a\nidle 5\n", "script:2: the script ran out here while the program still runs\n"},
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
    EXPECT_TRUE(run.err.starts_with("script:3: the script ran out here")) << program << ": " << run.err;
  }
}

}  // namespace
