// Golden replays: each program run from a script, the SHA-256 of its last picture compared with
// the digest kept in digests.txt. A change to what a program draws, or draws at random, fails
// here until the digests are renewed on purpose with `replay_tests --renew` (./run pictures).
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"

namespace {

const std::string kTop = SOURCE_TOP;
const std::string kDigests = kTop + "/tests/replays/digests.txt";

// Splits at any run of whitespace, so no word is ever empty and a blank line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

struct Replay {
  std::string digest;
  std::string program;
  std::string script;  // from the top of the tree
  std::vector<std::string> options;

  std::string Name() const {
    // The result becomes a GoogleTest parameter name, which must be unique and may hold only
    // letters, digits and underscores. A script under docs/ is named after its program; another
    // gives its file stem, so wave100-long.txt becomes wave100_long.
    std::string name = script.starts_with("docs/") ? program + "_docs" : std::filesystem::path(script).stem().string();
    for (char& c : name) {
      if (c == '-') c = '_';
    }
    return name;
  }
  std::string Shown() const {
    std::string shown = program + " " + script;
    for (const auto& option : options) shown += " " + option;
    return shown;
  }
};

// A replay line is "DIGEST PROGRAM SCRIPT [OPTIONS...]"; others are comments or blank.
bool ParseReplay(const std::string& line, Replay* replay) {
  const std::vector<std::string> words = Words(line);
  // The size is tested first, so words[0] exists when its first character is read. A comment of
  // one or two words is already turned away by its length.
  if (words.size() < 3 || words[0][0] == '#') {
    return false;
  }
  replay->digest = words[0];
  replay->program = words[1];
  replay->script = words[2];
  replay->options.assign(words.begin() + 3, words.end());
  return true;
}

std::vector<Replay> Replays() {
  std::vector<Replay> replays;
  std::istringstream in(testsupport::ReadWholeFile(kDigests));
  for (std::string line; std::getline(in, line);) {
    if (Replay replay; ParseReplay(line, &replay)) {
      replays.push_back(replay);
    }
  }
  return replays;
}

// Returns lowercase hex, two digits a byte, or an empty string if the hashing fails.
std::string Sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    return "";
  }
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

// The script as replayed: each `shot FILE` also dumps FILE.dump. `lastDump` gets the file of the
// last dump.
std::string Replayable(const std::string& text, std::string* lastDump) {
  std::istringstream in(text);
  std::string replayable;
  for (std::string line; std::getline(in, line);) {
    // The script's own line goes first, so the added dump comes right after its shot: "shot a.png"
    // is followed by "dump a.png.dump". Each later shot or dump overwrites lastDump, so the final
    // one wins.
    replayable += line + "\n";
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 2 && words[0] == "shot") {
      *lastDump = words[1] + ".dump";
      replayable += "dump " + *lastDump + "\n";
    } else if (words.size() >= 2 && words[0] == "dump") {
      *lastDump = words[1];
    }
  }
  return replayable;
}

// An empty problem means that the digest counts; otherwise the digest is empty and must not be
// compared or stored.
struct Outcome {
  std::string digest;   // of the last dump
  std::string problem;  // why the replay did not give one
};

Outcome Play(const Replay& replay) {
  // The counter gives each replay its own folder, so replays in one process cannot pick up each
  // other's dumps, even where scripts use the same file names.
  static int played = 0;
  const std::string folder = testsupport::TempDir() + "/replay-" + std::to_string(++played);
  std::filesystem::create_directories(folder);
  std::string lastDump;
  const std::string text = testsupport::ReadWholeFile(kTop + "/" + replay.script);
  if (text.empty()) {
    return {"", "cannot read " + replay.script};
  }
  // This statement also sets lastDump, so the check for a missing picture has to follow it. The
  // temporary stream closes at the semicolon, which puts the whole script on disk before the
  // program starts.
  std::ofstream(folder + "/script.txt") << Replayable(text, &lastDump);
  if (lastDump.empty()) {
    return {"", replay.script + " writes no picture"};
  }
  // The cd makes relative file names in the script land in the replay's folder. With exec the
  // program takes the shell's place, so the status that comes back is the program's own.
  std::string command =
      "cd '" + folder + "' && exec '" + PROGRAM_FOLDER + "/" + replay.program + "' --headless --script script.txt";
  for (const auto& option : replay.options) command += " '" + option + "'";
  const testsupport::RunResult run = testsupport::RunCommand("/bin/sh", {"-c", command});
  if (run.status != 0) {
    return {"", "ended with status " + std::to_string(run.status) + ": " + run.err};
  }
  const std::string dump = testsupport::ReadWholeFile(folder + "/" + lastDump);
  // A dump that is missing or cut short is reported by its size here, instead of being hashed and
  // looking like a changed picture.
  if (dump.size() != 64768) {
    return {"", lastDump + " has " + std::to_string(dump.size()) + " bytes"};
  }
  return {Sha256(dump), ""};
}

class GoldenReplay : public testing::TestWithParam<Replay> {};

TEST_P(GoldenReplay, LastPictureKeepsItsDigest) {
  const Replay& replay = GetParam();
  const Outcome outcome = Play(replay);
  // ASSERT stops the test at a failed run, so its reason is not followed by a misleading digest
  // mismatch.
  ASSERT_EQ(outcome.problem, "") << replay.Shown();
  EXPECT_EQ(outcome.digest, replay.digest) << "the last picture of " << replay.Shown()
                                           << " changed; if that is meant, renew the digests with ./run pictures";
}

// Each replay line becomes a test of its own, so one changed picture does not hide the others.
INSTANTIATE_TEST_SUITE_P(Digests, GoldenReplay, testing::ValuesIn(Replays()),
                         [](const testing::TestParamInfo<Replay>& played) { return played.param.Name(); });

TEST(GoldenReplays, EveryProgramHasItsDocsScriptAndALongerRun) {
  for (const char* program : {"diffcomp", "diffvar", "laplace", "wave100", "wave320", "noise3d"}) {
    int docs = 0;
    int others = 0;
    for (const Replay& replay : Replays()) {
      if (replay.program == program) {
        // The conditional picks which counter to increment. Only the exact path
        // docs/scripts/PROGRAM.txt counts as docs; any other script of that program counts as a
        // longer run.
        ++(replay.script == std::string("docs/scripts/") + program + ".txt" ? docs : others);
      }
    }
    EXPECT_EQ(docs, 1) << program;
    EXPECT_GE(others, 1) << program;
  }
}

// Replays every line again and writes the digests it finds; says which changed.
int Renew() {
  std::istringstream in(testsupport::ReadWholeFile(kDigests));
  std::string renewed;
  int changed = 0;
  int failed = 0;
  for (std::string line; std::getline(in, line);) {
    Replay replay;
    if (ParseReplay(line, &replay)) {
      const Outcome outcome = Play(replay);
      if (!outcome.problem.empty()) {
        std::fprintf(stderr, "replay %s failed: %s\n", replay.Shown().c_str(), outcome.problem.c_str());
        ++failed;
      } else if (outcome.digest != replay.digest) {
        std::printf("digest changed: %s\n", replay.Shown().c_str());
        // Only the digest at the start of the line is swapped, so the spacing, script and options
        // stay as written. This relies on the digest beginning in the first column.
        line.replace(0, replay.digest.size(), outcome.digest);
        ++changed;
      }
    }
    // Comments, blank lines and failed replays pass through unchanged and in their old order.
    renewed += line + "\n";
  }
  // Written only after the last replay, so a renewal that is interrupted earlier leaves the old
  // digests in place. Changed digests are saved even when other replays failed; the exit status 1
  // then tells of the failures.
  std::ofstream(kDigests, std::ios::binary) << renewed;
  std::printf("%d replay digest%s changed%s\n", changed, changed == 1 ? "" : "s",
              failed > 0 ? ", some replays failed (kept as they were)" : "");
  return failed > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before GoogleTest is initialised, so renewing runs no tests.
  if (argc == 2 && std::string(argv[1]) == "--renew") {
    return Renew();
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
