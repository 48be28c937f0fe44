// The F1 help in the window under Xvfb: drawn by the window over the picture, never into the PC's
// picture; the program runs on under it and keeps its keys but F1 and Escape.
#include "window_fixture.h"  // first: gtest before Xlib

#include <algorithm>
#include <string>
#include <vector>

namespace windowtest {
namespace {

constexpr Layout kDefault{0, 0, 3, 3.6};
const Rgb kHelpBackground{0, 0, 96};

class HelpWindowTest : public WindowTest {
 protected:
  // Whether the window shows the help's background across the picture's middle row.
  bool HelpShows() {
    const std::vector<Rgb> row = Grab(kDefault, 0, 100, 319, 100);
    return std::find(row.begin(), row.end(), kHelpBackground) != row.end();
  }

  // Ctrl+F5 and the screenshot's file once it is written.
  std::string Screenshot(const std::string& name) {
    Type({XK_F5, ControlMask});
    EXPECT_TRUE(WaitFor([&] { return program_->Err().find(name) != std::string::npos; }, 5.0)) << program_->Err();
    return ReadWholeFile(folder_ + "/" + name);
  }
};

TEST_F(HelpWindowTest, F1ShowsTheHelpOverThePictureAndScreenshotsStayThePicture) {
  Launch({});
  ASSERT_FALSE(HasFatalFailure());
  ExpectPicture(kDefault);
  EXPECT_EQ(WaitForTitle("windowtest - 60 steps/s - F1 help"), "windowtest - 60 steps/s - F1 help");
  const std::string without = Screenshot("windowtest-001.png");
  ASSERT_GT(without.size(), 8u);

  Type({XK_F1, 0}, std::chrono::milliseconds(100));
  EXPECT_TRUE(WaitFor([&] { return HelpShows(); }, 5.0)) << "no help over the picture";
  // Other keys go to the program meanwhile.
  Type({XK_x, 0}, std::chrono::milliseconds(100));
  EXPECT_TRUE(SeesLine("key 120"));
  EXPECT_EQ(Screenshot("windowtest-002.png"), without) << "the help got into the screenshot";
  EXPECT_TRUE(HelpShows());

  // Escape closes it and stays the window's: the program runs on.
  Type({XK_Escape, 0}, std::chrono::milliseconds(100));
  EXPECT_TRUE(WaitFor([&] { return !HelpShows(); }, 5.0)) << "Escape left the help open";
  ExpectPicture(kDefault);
  Type({XK_x, 0}, std::chrono::milliseconds(100));
  EXPECT_TRUE(SeesLine("key 120")) << "Escape reached the program";
  EXPECT_TRUE(program_->Running());

  // F1 opens and closes it; closed, Escape is the program's again.
  Type({XK_F1, 0}, std::chrono::milliseconds(100));
  EXPECT_TRUE(WaitFor([&] { return HelpShows(); }, 5.0));
  Type({XK_F1, 0}, std::chrono::milliseconds(100));
  EXPECT_TRUE(WaitFor([&] { return !HelpShows(); }, 5.0)) << "F1 left the help open";
  Type({XK_Escape, 0}, std::chrono::milliseconds(100));
  EXPECT_EQ(program_->WaitExit(), 0) << program_->Err();
}

// laplace keeps keys typed at its bar for the next run and ends with "fin": Escape says so in the
// title.
TEST_F(HelpWindowTest, EscapeInLaplaceSaysInTheTitleThatTheMouseChoosesAndFinEnds) {
  LaunchProgram(LAPLACE_BINARY, "laplace", {});
  ASSERT_FALSE(HasFatalFailure());
  Type({XK_Escape, 0}, std::chrono::milliseconds(100));
  const std::string noted =
      "laplace - 60 steps/s - F1 help - at the bar the mouse chooses, \"fin\" ends; keys typed there wait for the "
      "next run";
  EXPECT_EQ(WaitForTitle(noted), noted);
  EXPECT_TRUE(program_->Running());
}

}  // namespace
}  // namespace windowtest
