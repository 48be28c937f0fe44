// Every program, started as users start it, steps each of its kernel families on the vector unit
// the run chose (the widest by default, or --vector-unit's), and every unit gives the same picture;
// --figures-every N keeps every Nth row of the full figures.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "runtime.h"

namespace {

const std::string kFolder = PROGRAM_FOLDER;

struct ProgramCase {
  const char* program;
  const char* script;  // "@/picture.dump": the picture the script dumps
  int status;          // laplace runs on after its script (its title reads only the mouse then)
};

// A few steps of each program's start and main loop, then the picture.
const ProgramCase kPrograms[] = {
    {"diffcomp", "wait 12\ndump @/picture.dump\nkey Escape\n", 0},
    {"diffvar", "wait 12\ndump @/picture.dump\nkey Escape\n", 0},
    {"laplace", "wait 12\ndump @/picture.dump\n", 3},
    {"wave100", "wait 12\ndump @/picture.dump\nkey Escape\n", 0},
    {"wave320", "wait 12\ndump @/picture.dump\nkey Escape\n", 0},
    {"noise3d", "wait 12\ndump @/picture.dump\nkey Escape\n", 0},
};

// The --vector-unit names of the units a native build has.
const std::pair<rt::VectorUnit, const char*> kUnitNames[] = {
    {rt::VectorUnit::Plain, "plain"},
    {rt::VectorUnit::Sse2, "sse2"},
    {rt::VectorUnit::Avx2, "avx2"},
    {rt::VectorUnit::Avx512, "avx512"},
};

struct ProgramRun {
  testsupport::RunResult result;
  std::map<std::string, std::map<std::string, long long>> calls;  // family -> unit -> calls
  testsupport::Picture picture;
};

ProgramRun RunOnce(const ProgramCase& c, const std::vector<std::string>& extraArgs, const std::string& tag) {
  const std::string folder = testsupport::TempDir();
  const std::string scriptPath = folder + "/" + tag + ".txt";
  const std::string countsPath = folder + "/" + tag + ".counts";
  const std::string dumpPath = folder + "/" + tag + ".dump";
  std::ofstream(scriptPath) << testsupport::ReplaceAll(c.script, "@/picture.dump", dumpPath);
  std::vector<std::string> args = {"--headless", "--seed", "7", "--script", scriptPath};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  ProgramRun run;
  run.result = testsupport::RunCommand(kFolder + "/" + c.program, args, {"LATTICE_KERNEL_COUNTS=" + countsPath});
  std::istringstream counts(testsupport::ReadWholeFile(countsPath));
  std::string family;
  std::string unit;
  long long calls = 0;
  while (counts >> family >> unit >> calls) run.calls[family][unit] += calls;
  if (run.result.status == c.status) run.picture = testsupport::LoadDump(dumpPath);
  return run;
}

// Every family ran, and only on `unit`.
void ExpectOnlyUnit(const ProgramRun& run, rt::VectorUnit unit) {
  ASSERT_FALSE(run.calls.empty()) << "no kernel family counted a call";
  for (const auto& [family, units] : run.calls) {
    for (const auto& [name, calls] : units) {
      EXPECT_EQ(name, rt::VectorUnitName(unit)) << family << " made " << calls << " calls on " << name;
    }
  }
}

TEST(VectorUnits, EveryProgramStepsOnTheWidestUnitByDefault) {
  const rt::VectorUnit widest = rt::WidestVectorUnit();
  if (widest == rt::VectorUnit::Plain) GTEST_SKIP() << "no vector unit runs here";
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.program);
    const ProgramRun run = RunOnce(c, {}, std::string(c.program) + "-default");
    ASSERT_EQ(run.result.status, c.status) << run.result.err;
    ExpectOnlyUnit(run, widest);
  }
}

TEST(VectorUnits, EveryUnitStepsOnItselfAndGivesThePlainPicture) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.program);
    const ProgramRun plain = RunOnce(c, {"--vector-unit", "plain"}, std::string(c.program) + "-plain");
    ASSERT_EQ(plain.result.status, c.status) << plain.result.err;
    ExpectOnlyUnit(plain, rt::VectorUnit::Plain);
    for (const auto& [unit, name] : kUnitNames) {
      if (unit == rt::VectorUnit::Plain || !rt::VectorUnitRuns(unit)) continue;
      SCOPED_TRACE(name);
      const ProgramRun run = RunOnce(c, {"--vector-unit", name}, std::string(c.program) + "-" + name);
      ASSERT_EQ(run.result.status, c.status) << run.result.err;
      ExpectOnlyUnit(run, unit);
      EXPECT_TRUE(run.picture.pixels == plain.picture.pixels) << "the picture differs from the plain loops'";
      EXPECT_TRUE(run.picture.registers == plain.picture.registers) << "the palette differs from the plain loops'";
    }
  }
}

TEST(VectorUnits, AUnitTheProcessorLacksIsRefusedWithOneLine) {
  bool refusedOne = false;
  for (const auto& [unit, name] : kUnitNames) {
    if (rt::VectorUnitRuns(unit)) continue;
    const auto run = testsupport::RunCommand(kFolder + "/diffvar", {"--headless", "--vector-unit", name});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.err, std::string("diffvar: this processor does not run ") + rt::VectorUnitName(unit) +
                           " (--vector-unit " + name + ")\n");
    refusedOne = true;
  }
  const auto bad = testsupport::RunCommand(kFolder + "/diffvar", {"--headless", "--vector-unit", "neon"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(
      bad.err.starts_with("diffvar: bad value 'neon' for --vector-unit (plain|sse2|avx2|avx512|widest); see --help\n"))
      << bad.err;
  if (!refusedOne) GTEST_SKIP() << "every unit runs here: the refusal is not seen";
}

TEST(VectorUnits, HelpNamesTheOption) {
  const auto run = testsupport::RunCommand(kFolder + "/wave100", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("--vector-unit plain|sse2|avx2|avx512|widest"), std::string::npos) << run.out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(FiguresEvery, KeepsTheFirstRowAndEveryNthOfTheFullFigures) {
  constexpr int kEvery = 5;
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.program);
    const std::string folder = testsupport::TempDir();
    const std::string all = folder + "/" + c.program + "-all.csv";
    const std::string some = folder + "/" + c.program + "-some.csv";
    const ProgramRun full = RunOnce(c, {"--figures", all}, std::string(c.program) + "-all");
    ASSERT_EQ(full.result.status, c.status) << full.result.err;
    const ProgramRun sparse =
        RunOnce(c, {"--figures", some, "--figures-every", std::to_string(kEvery)}, std::string(c.program) + "-some");
    ASSERT_EQ(sparse.result.status, c.status) << sparse.result.err;
    EXPECT_TRUE(sparse.picture.pixels == full.picture.pixels) << "--figures-every changed the picture";

    const std::vector<std::string> fullRows = Lines(testsupport::ReadWholeFile(all));
    const std::vector<std::string> sparseRows = Lines(testsupport::ReadWholeFile(some));
    ASSERT_GE(fullRows.size(), 1u + 2 * kEvery) << "too few steps to see rows left out";
    std::vector<std::string> expected = {fullRows[0]};  // the header
    for (std::size_t row = 1; row < fullRows.size(); row += kEvery) expected.push_back(fullRows[row]);
    EXPECT_EQ(sparseRows, expected);
  }
}

// Each of `bad` as the value of `option` ends noise3d with 2 and one line naming the values taken.
void ExpectRefused(const std::string& option, std::initializer_list<const char*> bad, const std::string& taken) {
  for (const char* value : bad) {
    const auto run = testsupport::RunCommand(kFolder + "/noise3d", {"--headless", option, value});
    EXPECT_EQ(run.status, 2) << option << " " << value;
    EXPECT_TRUE(run.err.starts_with("noise3d: bad value '" + std::string(value) + "' for " + option + " (" + taken +
                                    "); see --help\n"))
        << run.err;
  }
}

TEST(FiguresEvery, RefusesACountOutOfRange) {
  ExpectRefused("--figures-every", {"0", "-3", "x", "1000001"}, "1..1000000");
}

}  // namespace

namespace {

// --draws: a version out of range is refused; an earlier one is said in one line: with a script
// (the options line of a saved one given by hand) the script is not played, which ends a headless
// run; without one the run goes on.
TEST(DrawsOption, RefusesAVersionOutOfRangeAndNamesAnEarlierOne) {
  ExpectRefused("--draws", {"0", "-1", "x", "1000"}, "1..999");
  const auto scripted = testsupport::RunHeadless(kFolder + "/noise3d", "wait 3\nkey Escape\n", {"--draws", "1"});
  EXPECT_EQ(scripted.status, 2);
  EXPECT_EQ(scripted.err,
            "noise3d: this script was saved by an earlier build, whose random draws differ: it would not replay the "
            "same, so noise3d starts without it\n");
  const auto alone = testsupport::RunCommand(kFolder + "/noise3d", {"--headless", "--draws", "1"});
  EXPECT_TRUE(
      alone.err.starts_with("noise3d: --draws 1 is an earlier build's layout of the random draws: a run made "
                            "there does not replay the same here\n"))
      << alone.err;
  const auto current = testsupport::RunHeadless(kFolder + "/noise3d", "wait 3\nkey Escape\n", {"--draws", "2"});
  EXPECT_EQ(current.status, 0);
  EXPECT_EQ(current.err, "");
}

}  // namespace
