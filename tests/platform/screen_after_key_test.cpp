// The screen after a key: what a key's handling leaves on the screen when the program begins to
// redraw, kept for the backends when the program covers it again within the step.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "host.h"
#include "machine_internal.h"
#include "pc.h"
#include "runtime.h"
#include "testing.h"

namespace {

// The offset counts from the top left pixel. The tests paint 200, 201 and 9, which the starting
// pattern of 0 to 6 does not contain, so a painted pixel always differs from it.
void Paint(int at, uint8_t colour) { pc::Picture()[at] = colour; }
void Redraw() { pc::ScreenAboutToBeRedrawn(); }

// What a key's step does when the key draws something the next picture covers.
void DrawnAndCovered() {
  Paint(100, 200);
  Redraw();
  // Pixel 100 held 100 % 7 = 2 at the start, so this covers the 200 without restoring the old
  // picture. Losing what the key drew is enough; the screen need not return to what it was.
  Paint(100, 0);
}

// A graphics screen with a pattern, and a key waiting.
void StartWithAKeyWaiting() {
  platform::StartHeadlessForTest();
  pc::EnterGraphicsMode();
  for (int i = 0; i < pc::kPictureBytes; ++i) pc::Picture()[i] = static_cast<uint8_t>(i % 7);
  host::KeyStroke('k', 0);
}

// Each case runs one key's step: the key read opens it, the case draws, and the next key test
// closes it. Only then is the kept screen handed out, and it must equal the screen at the read
// plus the case's differences.
TEST(ScreenAfterKey, KeptWhenWhatTheKeyDrewIsCoveredWithinTheStep) {
  struct Case {
    const char* what;
    std::function<void()> step;  // between the key read and the next key test
    bool kept;
    std::function<void(pc::internal::ScreenCopy&)> differences;  // from the screen at the read
  };
  const auto at100 = [](pc::internal::ScreenCopy& s) { s.picture[100] = 200; };
  const Case cases[] = {
      {"drawn, then redrawn over", DrawnAndCovered, true, at100},
      {"the redraw before the drawing saw nothing",
       [] {
         // The screen here is still the one at the key read. Had this redraw been the one kept,
         // pixel 100 would be 2 in the copy and not 200.
         Redraw();
         Paint(100, 200);
         Redraw();
         Paint(100, 0);
       },
       true, at100},
      {"only the first redraw that sees a change",
       [] {
         Paint(100, 200);
         Redraw();
         Paint(101, 201);
         // This redraw sees 201 at pixel 101 as well. The expected copy lacks it, so a later
         // redraw must not replace the screen already kept.
         Redraw();
         Paint(100, 0);
         Paint(101, 0);
       },
       true, at100},
      {"part of it covered",
       [] {
         Paint(100, 200);
         Paint(5000, 9);
         Redraw();
         // Pixel 5000 is left standing. Losing pixel 100 alone is enough, and the copy is the
         // whole screen at the redraw, so both pixels are in it.
         Paint(100, 0);
       },
       true,
       [](pc::internal::ScreenCopy& s) {
         s.picture[100] = 200;
         s.picture[5000] = 9;
       }},
      {"a register set and set back",
       [] {
         // Registers take three bytes each, so register 3 lies at bytes 9 to 11 of the copy.
         pc::WriteColourRegister(3, 1, 2, 3);
         Redraw();
         pc::WriteColourRegister(3, 0, 42, 42);
       },
       true,
       [](pc::internal::ScreenCopy& s) {
         s.registers[9] = 1;
         s.registers[10] = 2;
         s.registers[11] = 3;
       }},
      // The machine's own screen shows it: nothing to add.
      {"what it drew still stands",
       [] {
         Paint(100, 200);
         Redraw();
         Paint(101, 201);
       },
       false, nullptr},
      {"a register still set",
       [] {
         pc::WriteColourRegister(3, 1, 2, 3);
         Redraw();
       },
       false, nullptr},
      {"no redraw",
       [] {
         Paint(100, 200);
         Paint(100, 0);
       },
       false, nullptr},
      {"back in text mode",
       [] {
         Paint(100, 200);
         Redraw();
         Paint(100, 0);
         pc::EnterTextMode();
       },
       false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWithAKeyWaiting();
    ASSERT_TRUE(rt::KeyPressed());
    EXPECT_EQ(pc::internal::TakeScreenAfterKey(), nullptr);
    pc::internal::ScreenCopy expected{};
    // Copied before the key is read, as the base to which the case's differences are added.
    std::memcpy(expected.picture, pc::Picture(), pc::kPictureBytes);
    std::memcpy(expected.registers, pc::ColourRegisters(), pc::kPaletteBytes);
    ASSERT_EQ(rt::ReadKey(), 'k');
    c.step();
    // Asking too early gives nothing and must not throw the kept screen away: the same call after
    // the key test still has to return it.
    EXPECT_EQ(pc::internal::TakeScreenAfterKey(), nullptr) << "before the step is over";
    EXPECT_FALSE(rt::KeyPressed());
    const pc::internal::ScreenCopy* kept = pc::internal::TakeScreenAfterKey();
    ASSERT_EQ(kept != nullptr, c.kept);
    // The cases that keep nothing have an empty function for differences, and calling that would
    // throw.
    if (kept == nullptr) continue;
    c.differences(expected);
    EXPECT_EQ(std::memcmp(kept->picture, expected.picture, pc::kPictureBytes), 0);
    EXPECT_EQ(std::memcmp(kept->registers, expected.registers, pc::kPaletteBytes), 0);
    EXPECT_EQ(pc::internal::TakeScreenAfterKey(), nullptr) << "taken twice";
  }
}

TEST(ScreenAfterKey, AKeyReadEndsTheStepAsAKeyTestDoes) {
  StartWithAKeyWaiting();
  ASSERT_EQ(rt::ReadKey(), 'k');
  DrawnAndCovered();
  // The second key is read with no key test between, so the read alone has to close the first
  // key's step.
  host::KeyStroke('n', 0);
  ASSERT_EQ(rt::ReadKey(), 'n');
  const pc::internal::ScreenCopy* kept = pc::internal::TakeScreenAfterKey();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->picture[100], 200);
}

TEST(ScreenAfterKey, DrawingOutsideAKeysStepKeepsNothing) {
  for (const bool keyRead : {true, false}) {
    SCOPED_TRACE(keyRead ? "after the key's step" : "without a key read");
    StartWithAKeyWaiting();
    if (keyRead) {
      ASSERT_EQ(rt::ReadKey(), 'k');
    }
    // With the key read, this test closes its step before the drawing starts. Without, the key
    // stays queued and no step was ever opened.
    rt::KeyPressed();
    DrawnAndCovered();
    rt::KeyPressed();
    EXPECT_EQ(pc::internal::TakeScreenAfterKey(), nullptr);
  }
}

}  // namespace
