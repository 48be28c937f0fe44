// Library start and stop: OpenScreen, CloseScreen and the hooks they set and put back.
#include <algorithm>
#include <vector>

#include "screen_fixture.h"

namespace {

using StartStopTest = ScreenTest;

// The hook is a plain function, so its count lives outside it and lasts from test to test. A test
// that checks the count has to zero it first.
int otherHookCalls = 0;
void OtherHook(MotionHandler&, SelectHandler&, HideHandler&, ShowHandler&) { ++otherHookCalls; }

TEST_F(StartStopTest, StartUpParksBothShapesAndOpensTheWholeScreen) {
  int16_t left, top, right, bottom;
  GetClip(left, top, right, bottom);
  EXPECT_EQ((std::array<int16_t, 4>{left, top, right, bottom}), (std::array<int16_t, 4>{0, 0, 319, 199}));
  // The arms reach 3 pixels, so a crosshair parked at -10 ends at -7 and has no point on the
  // screen to save or put back.
  EXPECT_EQ((Point{crosshairX, crosshairY}), (Point{-10, -10}));
  EXPECT_EQ((std::array<int16_t, 4>{frameLeft, frameTop, frameRight, frameBottom}),
            (std::array<int16_t, 4>{-10, -10, 330, 220}));
  // The parked frame spans 340 by 230, which gives 2 * (340 + 230) = 1140 outline entries; the
  // count stands one past the last of them.
  EXPECT_EQ(frameCount, 1141);  // 1140 entries saved
  EXPECT_EQ(crosshairArmColour, 255);
  ASSERT_NE(pointerTable[0], nullptr);
  EXPECT_EQ(pointerTable[0]->colour, 15);
  EXPECT_EQ(pointerTable[1], nullptr);
  EXPECT_EQ(pointerCount, 1);
  EXPECT_EQ(currentPointer, 0);
  EXPECT_EQ(showCount, 0);
}

TEST_F(StartStopTest, OpenScreenEntersGraphicsAndCentresThePointer) {
  // The pattern has no byte below 100, so finding zero in the whole picture afterwards proves that
  // OpenScreen cleared it.
  FillPattern();
  OpenScreen();
  EXPECT_TRUE(pc::InGraphicsMode());
  EXPECT_EQ(std::count(pc::pictureMemory, pc::pictureMemory + pc::kPictureBytes, 0), pc::kPictureBytes);
  EXPECT_EQ(std::memcmp(pc::ColourRegisters(), pc::StandardPalette(), pc::kPaletteBytes), 0);
  // The fine position has four steps to a pixel: 640 / 4 = 160 and 400 / 4 = 100, the screen's
  // centre.
  EXPECT_EQ(scaledX, 640);
  EXPECT_EQ(scaledY, 400);

  // Nothing is drawn until the first show; then the crosshair is at the centre.
  const PictureCopy blank = Snapshot();
  EXPECT_EQ(Changed(blank), Points{});
  ShowPointer();
  EXPECT_EQ(At(160, 100), 15);
  EXPECT_EQ(At(162, 100), 15);
  EXPECT_EQ(At(160, 98), 15);
  EXPECT_EQ(At(163, 100), 255);
  EXPECT_EQ(At(157, 100), 255);
  EXPECT_EQ(At(160, 103), 255);
  // The pixels right beside the centre are not part of the shape and keep the background.
  EXPECT_EQ(At(161, 100), 0);
  EXPECT_EQ(Changed(blank).size(), 9u);

  CloseScreen();
  EXPECT_FALSE(pc::InGraphicsMode());
}

TEST_F(StartStopTest, TheHookHoldsTheHandOutExactlyWhileTheScreenIsOpen) {
  // A hook other than the default is in place before the open, so the close must put back what it
  // found and not a fixed value.
  DriverHook = OtherHook;
  OpenScreen();
  EXPECT_EQ(DriverHook, &HandOutHandlers);

  MotionHandler motion = nullptr;
  SelectHandler select = nullptr;
  HideHandler hide = nullptr;
  ShowHandler show = nullptr;
  DriverHook(motion, select, hide, show);
  EXPECT_EQ(motion, &PointerMotion);
  EXPECT_EQ(select, &SelectPointer);
  EXPECT_EQ(hide, &HidePointer);
  EXPECT_EQ(show, &ShowPointer);

  CloseScreen();
  EXPECT_EQ(DriverHook, &OtherHook);
}

TEST_F(StartStopTest, OpeningTwiceOrClosingUnopenedKeepsTheHookSound) {
  OpenScreen();
  // The second open finds HandOutHandlers already in the hook. If it saved that as the hook to put
  // back, the close below would leave the handlers installed.
  OpenScreen();
  CloseScreen();
  EXPECT_EQ(DriverHook, &NoHandOut);

  // A close without an open installs no empty hook: the current one stays and can be called.
  CloseScreen();
  EXPECT_EQ(DriverHook, &NoHandOut);
  DriverHook = OtherHook;
  CloseScreen();
  EXPECT_EQ(DriverHook, &OtherHook);
  otherHookCalls = 0;
  MotionHandler motion = nullptr;
  SelectHandler select = nullptr;
  HideHandler hide = nullptr;
  ShowHandler show = nullptr;
  DriverHook(motion, select, hide, show);
  EXPECT_EQ(otherHookCalls, 1);
}

}  // namespace
