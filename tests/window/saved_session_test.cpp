// A session in the window saved with --save-script and replayed on the headless machine: the
// replay's screenshots equal the window's byte for byte (the same picture and registers, the same
// PNG). The hand's input comes at real-time moments the replay knows only as poll counts.
#include "window_fixture.h"  // first: gtest before Xlib

#include <filesystem>
#include <sstream>
#include <thread>

#include "headless_run.h"

namespace windowtest {
namespace {

constexpr Layout kDefault{0, 0, 3, 3.6};

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

class SavedSessionTest : public WindowTest {
 protected:
  // The hand's session: whatever it does, two screenshots along the way and Escape at the end.
  // `commands`: what the saved script must hold (the input the hand gave).
  void Replays(const std::string& binary, const std::string& name, const std::vector<std::string>& commands,
               const std::function<void()>& hand, const std::vector<std::string>& env = {}) {
    const std::string saved = folder_ + "/saved.txt";
    LaunchProgram(binary, name, {"--save-script", saved}, env);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor([&] { return Drawn(); }, 5.0)) << "no picture";
    hand();
    Type({XK_F5, ControlMask});
    ASSERT_TRUE(WaitFor([&] { return program_->Err().find(name + "-001.png") != std::string::npos; }, 5.0))
        << program_->Err();
    hand();
    Type({XK_F5, ControlMask});
    ASSERT_TRUE(WaitFor([&] { return program_->Err().find(name + "-002.png") != std::string::npos; }, 5.0))
        << program_->Err();
    Type({XK_Escape, 0});
    ASSERT_EQ(program_->WaitExit(10.0), 0) << program_->Err();

    const std::string script = ReadWholeFile(saved);
    for (const std::string& command : commands) {
      ASSERT_NE(script.find("\n" + command), std::string::npos) << command << " in:\n" << script.substr(0, 800);
    }
    const std::string replayFolder = folder_ + "/replay";
    std::filesystem::create_directories(replayFolder);
    std::vector<std::string> args{"--headless", "--script", saved};
    for (const std::string& option : testsupport::ScriptOptions(script)) args.push_back(option);
    const std::string out = replayFolder + "/out", err = replayFolder + "/err";
    const int pid = testsupport::SpawnProcess(binary, args, testsupport::EnvironmentWith({}), out, err, replayFolder);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(err);
    for (const char* shot : {"-001.png", "-002.png"}) {
      const std::string window = ReadWholeFile(folder_ + "/" + name + shot);
      const std::string replay = ReadWholeFile(replayFolder + "/" + name + shot);
      ASSERT_GT(window.size(), 8u) << shot;
      EXPECT_TRUE(window == replay) << name << shot << ": the replay's screenshot differs from the window's ("
                                    << replay.size() << " and " << window.size() << " bytes); script:\n"
                                    << script.substr(0, 800);
    }
  }
};

// diffcomp: the seed it took from the clock, the pointer over its panels, its pause key.
TEST_F(SavedSessionTest, DiffcompSessionReplaysToTheSameScreenshots) {
  int round = 0;
  Replays(DIFFCOMP_BINARY, "diffcomp",
          {"# options: --draws 2 --seed ", "move ", "key a", "key Space", "shot diffcomp-002.png"}, [&] {
            for (int i = 0; i < 12; ++i) {
              MovePointer(kDefault.WindowX(20 + 9 * i + round), kDefault.WindowY(30 + 5 * i));
              Pause(8);
            }
            Type({XK_a, 0});  // pause, then any key goes on after one more step
            Pause(200);
            Type({XK_space, 0});
            Pause(150);
            ++round;
          });
}

// wave100: the captured mouse's relative motion, the left button stamping discs, parameter keys.
TEST_F(SavedSessionTest, Wave100SessionReplaysToTheSameScreenshots) {
  const std::array<int, 2> centre{480, 360};
  Replays(WAVE100_BINARY, "wave100", {"motion ", "press left", "release left", "key m", "shot wave100-002.png"},
          [&] {
            // Captured: SDL puts the pointer back at the window's centre after each motion.
            ASSERT_TRUE(WaitFor([&] { return PointerInWindow() == centre; }, 5.0)) << "not captured";
            DeviceButton(1, true);
            for (int i = 0; i < 20; ++i) {
              MovePointer(centre[0] + (i % 2 == 0 ? 6 : -4), centre[1] + 3);
              Pause(8);
            }
            DeviceButton(1, false);
            for (const KeySym key : {KeySym{XK_c}, KeySym{XK_a}, KeySym{XK_m}, KeySym{XK_b}}) {
              Type({key, 0});
              Pause(100);
            }
          },
          {"SDL_MOUSE_RELATIVE_MODE_WARP=1"});
}

}  // namespace
}  // namespace windowtest
