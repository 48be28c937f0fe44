// The headless commands the READMEs (and docs/) show make the pictures they show: every command of a program
// with a script from the tree is run as written, in a folder of its own, and each file it writes
// that has a namesake in docs/pictures/ must equal it byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kTop = SOURCE_TOP;
const std::string kFolder = PROGRAM_FOLDER;
const std::set<std::string> kPrograms = {"diffcomp", "diffvar", "laplace", "wave100", "wave320", "noise3d"};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The commands a README shows: the lines of its fenced blocks and its inline code (which may run
// over a line end), those naming --headless.
std::vector<std::string> ShownCommands(const std::string& markdown) {
  std::vector<std::string> shown;
  std::string prose;
  std::istringstream in(markdown);
  bool fenced = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) {
      fenced = !fenced;
    } else if (fenced) {
      shown.push_back(line);
    } else {
      prose += line + "\n";
    }
  }
  for (std::size_t open = prose.find('`'); open != std::string::npos;) {
    const std::size_t close = prose.find('`', open + 1);
    if (close == std::string::npos) break;
    shown.push_back(prose.substr(open + 1, close - open - 1));
    open = prose.find('`', close + 1);
  }
  std::erase_if(shown, [](const std::string& command) {
    const std::vector<std::string> words = Words(command);
    return std::find(words.begin(), words.end(), "--headless") == words.end();
  });
  return shown;
}

struct Shown {
  std::string readme;  // relative to the top
  std::vector<std::string> words;
};

// The commands to run: a real program's with a script of the tree (a path with a folder in it). A
// bare script name (FILE, S) is an example of the form, not a command to run.
std::vector<Shown> RunnableCommands() {
  std::vector<std::string> readmes = {"README.md"};
  for (const auto& entry : fs::directory_iterator(kTop + "/programs")) {
    if (fs::exists(entry.path() / "README.md")) {
      readmes.push_back(fs::relative(entry.path() / "README.md", kTop).string());
    }
  }
  for (const auto& entry : fs::directory_iterator(kTop + "/docs")) {
    if (entry.path().extension() == ".md") readmes.push_back(fs::relative(entry.path(), kTop).string());
  }
  std::vector<Shown> runnable;
  for (const std::string& readme : readmes) {
    for (const std::string& command : ShownCommands(testsupport::ReadWholeFile(kTop + "/" + readme))) {
      std::vector<std::string> words = Words(command);
      if (!kPrograms.contains(fs::path(words[0]).filename().string())) continue;
      const auto script = std::find(words.begin(), words.end(), "--script");
      if (script == words.end() || script + 1 == words.end() || script[1].find('/') == std::string::npos) continue;
      runnable.push_back({readme, words});
    }
  }
  return runnable;
}

TEST(DocumentedCommands, EachMakesThePicturesItsReadmeShows) {
  std::set<std::string> made;  // "README: picture" for every picture a command made
  int index = 0;
  for (const Shown& shown : RunnableCommands()) {
    const std::string shownAs = shown.readme + ": `" + ::testing::PrintToString(shown.words) + "`";
    SCOPED_TRACE(shownAs);
    const std::string folder = testsupport::TempFile("command" + std::to_string(index++));
    fs::create_directories(folder);
    std::vector<std::string> args(shown.words.begin() + 1, shown.words.end());
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "--script") {
        args[i + 1] = kTop + "/" + args[i + 1];
        ASSERT_TRUE(fs::exists(args[i + 1])) << "the script it names is not in the tree";
      }
    }
    const std::string program = fs::path(shown.words[0]).filename().string();
    const auto run = testsupport::RunCommand(kFolder + "/" + program, args, {}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const fs::path committed = fs::path(kTop) / "docs/pictures" / entry.path().filename();
      if (!fs::exists(committed)) continue;
      ++compared;
      EXPECT_TRUE(testsupport::ReadWholeFile(entry.path().string()) == testsupport::ReadWholeFile(committed.string()))
          << entry.path().filename() << " differs from the committed docs/pictures/" << entry.path().filename();
      made.insert(shown.readme + ": " + entry.path().filename().string());
    }
    EXPECT_GT(compared, 0) << "it makes none of the committed pictures";
  }
  // Every program's README shows the command of its own picture.
  for (const char* program : {"diffcomp", "diffvar", "laplace", "wave100", "wave320", "noise3d"}) {
    const std::string folder = std::string(program).starts_with("wave") ? "wave" : program;
    EXPECT_TRUE(made.contains("programs/" + folder + "/README.md: " + program + ".png"))
        << "programs/" << folder << "/README.md shows no command that makes " << program << ".png";
  }
}

// The finder itself: inline code over a line end and fenced lines are found, placeholders left.
TEST(DocumentedCommands, TheFinderSeesInlineAndFencedCommands) {
  const std::vector<std::string> found = ShownCommands(
      "run `wave100 --headless\n--script docs/x.txt` or `--seed 1` alone\n```\nlaplace --headless "
      "--script S\n```\nand `noise3d --help`\n");
  EXPECT_EQ(found,
            (std::vector<std::string>{"laplace --headless --script S", "wave100 --headless\n--script docs/x.txt"}));
}

}  // namespace
