// laplace recorded on the headless machine: a real program whose first picture (the graphics
// mode's black screen and standard colours, during the start-up's short delay) comes before it
// loads its palette. Each frame equals the dump of its moment, the palette change included.
#include <gtest/gtest.h>

#include <string>

#include "gif_frames.h"
#include "headless_run.h"

namespace {

using testsupport::LoadDump;
using testsupport::TempFile;

TEST(LaplaceRecording, FramesFollowTheDumpsThroughThePaletteLoadedAfterTheFirstPicture) {
  // The start-up's 1 ms delay opens the recording at 0; key test s (from 0) then runs from
  // 1 ms + s steps: at 60 steps and 30 frames a second, frame j >= 1 sees key test 2j - 1.
  std::string script = "wait 2\ndump @/r1\n";
  for (int j = 2; j <= 8; ++j) script += "wait 2\ndump @/r" + std::to_string(j) + "\n";
  script += "key Space\nidle 10\nmove 160 195\nidle 3\npress left\nidle 3\nrelease left\nidle 1\n";
  const std::string gif = TempFile("laplace.gif");
  const auto run = testsupport::RunHeadless(LAPLACE_BINARY, script, {"--record", gif});
  ASSERT_EQ(run.status, 0) << run.err;
  const testsupport::GifMovie movie = testsupport::ReadGif(gif);
  ASSERT_EQ(movie.error, "");
  ASSERT_GE(movie.frames.size(), 9u);

  const auto& first = movie.frames[0];
  EXPECT_FALSE(first.localTable);
  EXPECT_EQ(first.delay, 3);
  for (size_t i = 0; i < first.indices.size(); ++i) {
    ASSERT_EQ(first.indices[i], 0) << "pixel " << i;
    ASSERT_EQ(first.colours[i], (testsupport::Rgb{0, 0, 0})) << "pixel " << i;
  }
  EXPECT_TRUE(movie.frames[1].wholeFrame) << "the palette changed";
  EXPECT_TRUE(movie.frames[1].localTable);
  for (size_t j = 1; j <= 8; ++j) {
    SCOPED_TRACE("frame " + std::to_string(j));
    const testsupport::Picture dump = LoadDump(TempFile("r" + std::to_string(j)));
    EXPECT_EQ(testsupport::FrameDifference(movie.frames[j], dump.pixels.data(), dump.registers.data()), "");
  }
}

}  // namespace
