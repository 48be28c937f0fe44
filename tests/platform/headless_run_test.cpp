// Whole runs of a tiny platform program on the headless machine: options, script, pauses, end of
// the run, pictures and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "headless_run.h"

namespace {

using testsupport::LoadDump;
using testsupport::ReadWholeFile;
using testsupport::RunCommand;
using testsupport::RunHeadless;
using testsupport::TempFile;

// Path of the test program that the runs start as a separate process, so a test sees only its exit
// status, its output and the files it leaves. The statuses expected here are 0 for a normal end, 1
// for a runtime or write error, 2 for bad options or an unreadable script, and 3 for a script that
// ended or stalled while the program went on. `@/name` in a script and TempFile("name") are the
// same file.
const std::string kProgram = PLATFORM_TEST_BINARY;

// The test program keeps its step count in the first four bytes of the picture.
uint32_t Step(const testsupport::Picture& p) {
  // Low byte first: bytes 44, 1, 0, 0 give 44 + 256 = 300. Each byte is widened before its shift,
  // because a plain uint8_t becomes a signed int and a top byte of 128 or more would not fit there
  // after << 24.
  return uint32_t{p.pixels[0]} | uint32_t{p.pixels[1]} << 8 | uint32_t{p.pixels[2]} << 16 | uint32_t{p.pixels[3]} << 24;
}
// The mouse column needs two bytes, low byte first, since it can pass 255; the row stops at 199
// and fits in pixel 7 alone.
uint16_t Column(const testsupport::Picture& p) { return static_cast<uint16_t>(p.pixels[5] | p.pixels[6] << 8); }
// Row 1 logs the codes ReadKey gave.
std::vector<uint8_t> KeysRead(const testsupport::Picture& p) {
  // Row 1 starts at offset 320, one full row of 320 pixels in, and pixel 9 holds how many codes
  // were logged. A key without a character fills two entries, a 0 and then its scan code.
  return std::vector<uint8_t>(p.pixels.begin() + 320, p.pixels.begin() + 320 + p.pixels[9]);
}

TEST(HeadlessRun, EscapeEndsWithZeroAndAnUnfinishedRunWithThree) {
  auto done = RunHeadless(kProgram, "wait 4\nkey Escape\n");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err, "");

  auto stuck = RunHeadless(kProgram, "wait 2\nkey a\n# the end\n");
  EXPECT_EQ(stuck.status, 3);
  EXPECT_EQ(stuck.err, "platformtest: script:2: the script ran out here while the program still runs\n");

  // RunHeadless would pass a script, so this run goes through RunCommand. With no script there is
  // no line number to name.
  auto empty = RunCommand(kProgram, {"--headless"});
  EXPECT_EQ(empty.status, 3) << "headless without a script still ends";
  EXPECT_EQ(empty.err, "platformtest: script: no commands, and the program still runs\n");
}

// m reads the mouse until the left button is down, as laplace's button bar and tools do: no key
// test, no key read. A run stuck there still ends, and says where.
TEST(HeadlessRun, ALoopThatOnlyReadsTheMouseStillEnds) {
  // The first two scripts depend on something the mouse loop does not do: a key test for `wait`, a
  // key read for the queued `a`. Both give up after the poll limit. In the third the program has
  // already read m, so nothing is queued and the ordinary message comes.
  const struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"wait 1\nkey m\nwait 3\nkey 27\n",
       "platformtest: script:3: wait 3 saw no key test in 1000000 polls: the program reads only the mouse here (idle "
       "counts "
       "mouse reads)\n"},
      {"wait 1\nkey m\nkey a\n",
       "platformtest: script:3: the script ran out here with a key still queued that the program has not read in "
       "1000000 "
       "polls (it reads only the mouse here)\n"},
      {"wait 1\nkey m\n", "platformtest: script:2: the script ran out here while the program still runs\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunHeadless(kProgram, c.script);
    EXPECT_EQ(run.status, 3) << c.script;
    EXPECT_EQ(run.err, c.err) << c.script;
  }
  // A million steps without a key read before the script ends do not count against the last key.
  const auto longRun = RunHeadless(kProgram, "wait 1000001\nkey Escape\n");
  EXPECT_EQ(longRun.status, 0) << longRun.err;
  // The same key is read once the loop is left: the run goes on after the script.
  const auto left = RunHeadless(kProgram, "wait 1\nkey m\nkey 27\nidle 10\npress left\n");
  // Key 27 is queued while the loop runs, `idle 10` passes on mouse reads alone, and the press
  // leaves the loop. Only then does the program read the 27 and end with 0.
  EXPECT_EQ(left.status, 0) << left.err;
}

// A `wait` stops inside a key test, the picture is taken there, and a key queued next is found by
// that same test. So x goes to step 1, and `wait 2` counts on from there to step 1 + 2 = 3.
TEST(HeadlessRun, WaitShowsThatStepAndItsKeyIsSeenByThatVeryTest) {
  const auto run = RunHeadless(kProgram,
                               "wait 1\ndump @/w1\nkey x\n"
                               "wait 2\ndump @/w3\nkey 27\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto first = LoadDump(TempFile("w1"));
  EXPECT_EQ(Step(first), 1u);
  EXPECT_TRUE(KeysRead(first).empty());
  // Colour registers hold three components from 0 to 63, as on VGA hardware, so 63, 63, 63 is full
  // white and 42 is two thirds.
  EXPECT_EQ(first.Register(1), (std::array<uint8_t, 3>{0, 0, 42})) << "the graphics mode's standard colours";
  EXPECT_EQ(first.Register(15), (std::array<uint8_t, 3>{63, 63, 63}));
  const auto third = LoadDump(TempFile("w3"));
  EXPECT_EQ(Step(third), 3u);
  EXPECT_EQ(KeysRead(third), std::vector<uint8_t>{'x'}) << "x was read in step 1";
}

TEST(HeadlessRun, IdleCountsMouseReadsAndKeyReads) {
  // Each step reads the mouse, then tests the key: poll 3 is the mouse read of step 2.
  auto run = RunHeadless(kProgram, "idle 3\ndump @/i3\nkey Escape\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Step 1 uses poll 1 for the mouse and poll 2 for the key, so the third poll already belongs to
  // step 2.
  EXPECT_EQ(Step(LoadDump(TempFile("i3"))), 2u);

  // A loop that only reads the mouse, left by a press that an idle pause brings.
  run = RunHeadless(kProgram, "wait 1\nkey m\nidle 50\ndump @/m\npress left\nwait 1\nkey Escape\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Step(LoadDump(TempFile("m"))), 1u) << "still inside the mouse loop of step 1";
}

TEST(HeadlessRun, ABlockingReadCountsAsKeyTests) {
  // w reads one more key: each look at the empty queue is a key test of the pause.
  const auto run = RunHeadless(kProgram, "wait 1\nkey w\nwait 3\ndump @/r\nkey Up\nwait 1\nkey 27\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto inside = LoadDump(TempFile("r"));
  // The three key tests of `wait 3` all happen inside the read that step 1 began, so the step
  // count has not moved.
  EXPECT_EQ(Step(inside), 1u);
  // Up is queued only after the dump. The blocked read has not returned yet, and w is the only
  // code logged.
  EXPECT_EQ(KeysRead(inside), std::vector<uint8_t>{'w'});
}

TEST(HeadlessRun, ExtendedKeysAndThePointer) {
  const auto run = RunHeadless(kProgram,
                               "key Up\nkey F12\nwait 1\nmove 10 20\npress left\nwait 2\ndump @/a\n"
                               "move -50 999\nrelease left\npress right\nwait 1\ndump @/b\nkey 27\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto a = LoadDump(TempFile("a"));
  // Both keys were queued before the first `wait`. Each arrives as a 0 followed by its scan code:
  // 72 for Up, 134 for F12.
  EXPECT_EQ(KeysRead(a), (std::vector<uint8_t>{0, 72, 0, 134}));
  // The program sees the column doubled, 10 becoming 20, while the row stays 20. DOS mouse drivers
  // count a 320-pixel row in 640 units.
  EXPECT_EQ(Column(a), 20);
  EXPECT_EQ(a.pixels[7], 20);
  EXPECT_EQ(a.pixels[4], 1) << "left button down";
  EXPECT_EQ(a.pixels[8], 0xFF) << "driver present";
  const auto b = LoadDump(TempFile("b"));
  // Positions off the screen are held at its edge: -50 becomes column 0 and 999 becomes row 199.
  EXPECT_EQ(Column(b), 0);
  EXPECT_EQ(b.pixels[7], 199);
  // The buttons form a bit mask, 1 for left and 2 for right. Exactly 2 also proves that the left
  // button was released; otherwise this would be 3.
  EXPECT_EQ(b.pixels[4], 2) << "right button down";
}

TEST(HeadlessRun, NoMouseMachineAnswersTheResetWithZero) {
  const auto run = RunHeadless(kProgram, "wait 1\ndump @/nm\nkey 27\n", {"--no-mouse"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Pixel 8 keeps the answer to the mouse reset, which is 0xFF when a driver is there.
  EXPECT_EQ(LoadDump(TempFile("nm")).pixels[8], 0);
}

TEST(HeadlessRun, BadScriptStopsBeforeTheProgramStarts) {
  const std::string early = TempFile("early.dump");
  const auto run = RunHeadless(kProgram, "dump @/early.dump\nkey a\nwait 1\nfly away\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "platformtest: script:4: unknown command 'fly'\n");
  EXPECT_FALSE(std::filesystem::exists(early)) << "nothing ran";

  // The path is passed directly here, because the script file must not exist.
  const auto missing = RunCommand(kProgram, {"--headless", "--script", TempFile("no-such-script")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "platformtest: cannot read the script " + TempFile("no-such-script") + ": No such file or directory\n");
}

TEST(HeadlessRun, AScriptThatCannotBeReadFailsBeforeTheProgramStarts) {
  // Each case fails at reading rather than at finding the file. A directory can be opened but not
  // read, and `0<&-` starts the program with standard input closed.
  const struct {
    std::string command;
    std::string err;
  } cases[] = {
      {"'" + kProgram + "' --headless --script " + testsupport::TempDir(),
       "platformtest: cannot read the script " + testsupport::TempDir() + ": Is a directory\n"},
      {"'" + kProgram + "' --headless --script - < /",
       "platformtest: cannot read the script from standard input: Is a directory\n"},
      {"'" + kProgram + "' --headless --script - 0<&-",
       "platformtest: cannot read the script from standard input: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    // The shell is needed for the redirections. It returns the status of the command it ran, so 2
    // is the program's own. Single quotes keep a program path with spaces in one piece.
    const auto run = RunCommand("/bin/sh", {"-c", c.command});
    EXPECT_EQ(run.status, 2) << c.command;
    EXPECT_EQ(run.err, c.err) << c.command;
  }
}

TEST(HeadlessRun, ScriptFromStandardInput) {
  // The doubled backslashes leave `\n` for printf to turn into line ends. The status of a pipeline
  // is that of its last command, here the program and not printf.
  const auto run = RunCommand("/bin/sh", {"-c", "printf 'wait 2\\ndump " + TempFile("stdin.dump") +
                                                    "\\nkey 27\\n' | '" + kProgram + "' --headless --script -"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Step(LoadDump(TempFile("stdin.dump"))), 2u);
}

TEST(HeadlessRun, AFailedPictureWriteEndsWithOne) {
  const auto run = RunHeadless(kProgram, "wait 1\ndump @/no-such-folder/x\nkey 27\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("script:2: cannot write"), std::string::npos) << run.err;

  // The folder name is followed by an escape sequence that would clear a terminal. The message
  // must show the escape byte as the four visible characters \x1B.
  const auto odd = RunHeadless(kProgram, "wait 1\ndump @/no-such-folder/\x1B[2J\nkey 27\n");
  EXPECT_EQ(odd.status, 1);
  EXPECT_EQ(odd.err, "platformtest: script:2: cannot write " + TempFile("no-such-folder/\\x1B[2J") +
                         ": No such file or directory\n")
      << "no raw control bytes reach the terminal";
}

// A file size limit (one block: room for a message, not for a picture) stands in for a full disk:
// with SIGXFSZ ignored, a write past it fails.
TEST(HeadlessRun, APictureThatCannotBeWrittenWholeIsNotThere) {
  for (const char* command : {"dump", "shot"}) {
    const std::string target = TempFile(std::string("whole.") + command);
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // program starts.
    std::ofstream(target) << "earlier";
    const std::string script = TempFile(std::string("whole-") + command + ".txt");
    std::ofstream(script) << "wait 1\n" << command << " " << target << "\nkey 27\n";
    // An ignored signal stays ignored across exec, so the write returns an error instead of the
    // signal killing the program. exec also puts the program in the shell's place, and its status
    // comes back directly.
    const auto run = RunCommand(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec '" + kProgram + "' --headless --script '" + script + "'"});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err, "platformtest: script:2: cannot write " + target + ": File too large\n") << command;
    // Old contents can survive only if the picture is not written straight over its target.
    EXPECT_EQ(ReadWholeFile(target), "earlier") << command << ": the earlier file is left as it was";
  }
  // Here no file exists beforehand, so a partial one would show. The script has no final key: had
  // the failed write been passed over, the run would end with 3 instead of 1.
  const auto dumpOnly =
      RunCommand("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; printf 'wait 1\\ndump " + TempFile("absent.dump") +
                                       "\\n' | '" + kProgram + "' --headless --script -"});
  EXPECT_EQ(dumpOnly.status, 1) << dumpOnly.err;
  EXPECT_FALSE(std::filesystem::exists(TempFile("absent.dump"))) << "no truncated file";
  // Searches the whole test folder, since a temporary file left by a failed write would carry
  // `.part-` in its name rather than the target's exact name.
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::TempDir())) {
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path() << " left behind";
  }
}

TEST(HeadlessRun, PicturesReplaceTheirFileWholeWithTheUsualMode) {
  const std::string target = TempFile("mode.dump");
  std::ofstream(target) << "earlier";
  // New files usually ask for mode 666; umask 027 takes away group write and everything for
  // others, which leaves 640. A file made private and then renamed would keep 600 unless its mode
  // were set.
  const auto run =
      RunCommand("/bin/sh", {"-c", "umask 027; printf 'wait 1\\ndump " + target + "\\ndump /dev/null\\nkey 27\\n' | '" +
                                       kProgram + "' --headless --script -"});
  EXPECT_EQ(run.status, 0) << run.err;
  // 320 x 200 pixels make 64000 bytes, and 256 colour registers of three bytes add 768.
  EXPECT_EQ(ReadWholeFile(target).size(), 64768u);
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
  // Renaming a finished file over /dev/null would turn the device into an ordinary file, so this
  // checks that it is still a device.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null")) << "a device is written in place, never replaced";
}

TEST(HeadlessRun, RuntimeErrorsAndHaltsWithBlocksHeld) {
  // Key t makes the program ask for more memory than there is. The error ends the run with 1,
  // before the exhausted script could end it with 3.
  auto run = RunHeadless(kProgram, "wait 1\nkey t\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "platformtest: runtime error: out of memory: no block of 65535 bytes\n");

  // Halting with a block still held is no leak (checked where the build has a leak checker).
  run = RunHeadless(kProgram, "wait 1\nkey g\n");
  // Status 4 differs from those of the platform's own errors and of an unfinished script, so it
  // shows that the program's halt ended the run.
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(HeadlessRun, SoakRunsCanAskForTheBlocksStillHeldAtTheEnd) {
  const std::string script = TempFile("blocks.txt");
  std::ofstream(script) << "wait 1\nkey g\n";
  // The variable only adds a line to the error output; the exit status stays that of the halt, 4.
  // Without it, the same key leaves the error output empty.
  auto run = RunCommand(kProgram, {"--headless", "--script", script}, {"LATTICE_REPORT_BLOCKS=1"});
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "platformtest: memory blocks held at the end: 1 (4096 bytes)\n");
  // Opening the file again empties it, so the second run reads only these two commands.
  std::ofstream(script) << "wait 1\nkey 27\n";
  run = RunCommand(kProgram, {"--headless", "--script", script}, {"LATTICE_REPORT_BLOCKS=1"});
  EXPECT_EQ(run.status, 0);
  // The line comes even when nothing is held, so a soak run can tell a count of zero from a
  // missing report.
  EXPECT_EQ(run.err, "platformtest: memory blocks held at the end: 0 (0 bytes)\n");
}

TEST(HeadlessRun, DelaysAreVirtual) {
  // 200 delays of 1.5 s: only virtual time would finish this within the test's time-out.
  std::string script;
  // Every round waits for the next key test and then asks for one delay, 200 x 1.5 s = 300 s in
  // all.
  for (int i = 0; i < 200; ++i) {
    script += "wait 1\nkey d\n";
  }
  const auto run = RunHeadless(kProgram, script + "wait 1\nkey 27\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(HeadlessRun, SameScriptAndSeedGiveIdenticalPictures) {
  // Key r calls Randomize after 30 steps, and 30 more steps let the new random numbers show in the
  // picture.
  const std::string script = "wait 30\nkey r\nwait 30\ndump @/DUMP\nkey 27\n";
  auto runWith = [&](const std::string& name, const std::vector<std::string>& args) {
    std::string text = script;
    // Works on a copy, so the template keeps its DUMP mark for the next call. The mark must be
    // present: replace throws if find gives npos. Each run gets its own file, and no run can pass
    // by reading another's picture.
    text.replace(text.find("DUMP"), 4, name);
    const auto run = RunHeadless(kProgram, text, args);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
    // string.
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadWholeFile(TempFile(name));
  };
  const std::string seeded1 = runWith("s1", {"--seed", "42"});
  const std::string seeded2 = runWith("s2", {"--seed", "42"});
  const std::string other = runWith("s3", {"--seed", "43"});
  // Checked first, since two missing pictures would both read as something other than a full dump
  // and could compare equal.
  ASSERT_EQ(seeded1.size(), 64768u);
  // Comparing inside EXPECT_TRUE keeps gtest from printing two 64 KB binary strings when they
  // differ.
  EXPECT_TRUE(seeded1 == seeded2) << "same seed: byte-identical";
  EXPECT_FALSE(seeded1 == other) << "another seed: another picture";
  // Without --seed, Randomize (key r) takes the clock.
  EXPECT_FALSE(runWith("c1", {}) == runWith("c2", {}));
}

TEST(HeadlessRun, TheFixedInitialStateRepeatsAndTheSeedReplacesIt) {
  // There is no key r here, so Randomize is not asked for and the generator's starting state alone
  // decides the picture. Adding it would bring in the clock, and the two unseeded runs would
  // differ.
  const std::string script = "wait 20\ndump @/DUMP\nkey 27\n";
  auto runWith = [&](const std::string& name, const std::vector<std::string>& args) {
    std::string text = script;
    text.replace(text.find("DUMP"), 4, name);
    EXPECT_EQ(RunHeadless(kProgram, text, args).status, 0);
    return ReadWholeFile(TempFile(name));
  };
  EXPECT_TRUE(runWith("f1", {}) == runWith("f2", {}));
  EXPECT_FALSE(runWith("f3", {}) == runWith("f4", {"--seed", "1"}));
}

TEST(HeadlessRun, ShotWritesAnIndexedPng) {
  const auto run = RunHeadless(kProgram, "wait 1\nshot @/s.png\nkey 27\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string png = ReadWholeFile(TempFile("s.png"));
  // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together; a real
  // picture has more after them.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Byte 24 is the bit depth and byte 25 the colour type, where 3 means that pixels are indexes
  // into a palette.
  EXPECT_EQ(png[25], 3) << "colour type: palette";
}

TEST(Options, HelpListsEveryOptionWithinEightyColumns) {
  const auto run = RunCommand(kProgram, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // rfind with start 0 can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(run.out.rfind("usage: platformtest", 0), 0u) << run.out;
  for (const char* option :
       {"--headless", "--script FILE", "--seed N", "--speed N|max", "--scale N", "--fullscreen", "--square-pixels",
        "--shot-scale N|window", "--no-mouse", "--record FILE", "--record-fps N", "--record-max MB", "--help"}) {
    // The line end and two spaces in front require the option to head its own line; a mention
    // inside another option's description does not count.
    EXPECT_NE(run.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  const auto shortHelp = RunCommand(kProgram, {"-h"});
  EXPECT_EQ(shortHelp.status, 0) << shortHelp.err;
  EXPECT_EQ(shortHelp.out, run.out);
}

// One line, the program's name first, the reason and where to look: the usage would scroll it away.
TEST(Options, BadOptionsGiveOneLine) {
  // Numbers sit just outside their ranges: 18446744073709551616 is 2 to the 64th, one more than a
  // 64-bit seed holds, and 17 and 100001 are one past the limits for scale and speed. `--he` shows
  // that shortened names are not accepted.
  const struct {
    std::vector<std::string> args;
    const char* what;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--he"}, "unknown option '--he'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "x"}, "bad value 'x' for --seed"},
      {{"--seed", "-1"}, "bad value '-1' for --seed"},
      {{"--seed", "18446744073709551616"}, "bad value '18446744073709551616' for --seed"},
      {{"--speed", "0"}, "bad value '0' for --speed"},
      {{"--speed", "100001"}, "bad value '100001' for --speed"},
      {{"--speed", "fast"}, "bad value 'fast' for --speed"},
      {{"--scale", "17"}, "bad value '17' for --scale"},
      {{"--scale", "0"}, "bad value '0' for --scale"},
      {{"--shot-scale", "0"}, "bad value '0' for --shot-scale"},
      {{"--shot-scale", "17"}, "bad value '17' for --shot-scale"},
      {{"--shot-scale", "screen"}, "bad value 'screen' for --shot-scale"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--headless", "--script"}, "--script needs a value"},
  };
  for (const auto& c : cases) {
    // Apart from the last two cases, nothing here mentions headless, so the options must be
    // refused before the program goes on to run.
    const auto run = RunCommand(kProgram, c.args);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.err.rfind(std::string("platformtest: ") + c.what, 0), 0u) << run.err;
    EXPECT_TRUE(run.err.ends_with("; see --help\n")) << run.err;
    // Together with the ending checked above, a single line end means that the whole message is
    // one line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Options, GoodValuesAtTheirLimitsAreTaken) {
  // The largest seed is 2 to the 64th minus 1. Some options appear twice, so both ends of a range
  // fit in one run, and values are given both as `--scale=16` and as `--scale 1`.
  const auto run = RunHeadless(
      kProgram, "key 27\n",
      {"--seed", "18446744073709551615", "--speed", "max", "--scale=16", "--speed", "100000", "--fullscreen",
       "--square-pixels", "--scale", "1", "--shot-scale", "16", "--shot-scale=window", "--shot-scale", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
}

// Headless, a script's shot takes --shot-scale; `window` there is the picture itself.
TEST(Options, ShotScaleSizesTheScriptsShots) {
  struct Case {
    std::vector<std::string> args;
    int width, height;
  };
  // Scale 2 gives 640 x 480 and not 640 x 400, because the PC's 320 x 200 picture filled a 4:3
  // screen with pixels taller than wide: 200 x 2 x 1.2 = 480. Square pixels drop the factor 1.2.
  for (const Case& c :
       {Case{{}, 320, 200}, Case{{"--shot-scale", "window"}, 320, 200}, Case{{"--shot-scale", "2"}, 640, 480},
        Case{{"--shot-scale", "2", "--square-pixels"}, 640, 400}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto run = RunHeadless(kProgram, "wait 1\nshot @/scaled.png\nkey 27\n", c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string png = ReadWholeFile(TempFile("scaled.png"));
    // Width and height take bytes 16 to 23, so 24 bytes must be there before they are read.
    ASSERT_GT(png.size(), 24u);
    // PNG stores numbers high byte first: 640 is 0, 0, 2, 128, and 2 x 256 + 128 = 640. The casts
    // matter where char is signed, since 128 would turn negative and set all the higher bits.
    const auto word = [&](size_t at) {
      return static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
             static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(word(16), c.width);
    EXPECT_EQ(word(20), c.height);
  }
}

}  // namespace
