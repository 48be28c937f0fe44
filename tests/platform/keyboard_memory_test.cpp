// The keyboard queue and the checked memory blocks.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host.h"
#include "pc_keys.h"
#include "runtime.h"
#include "testing.h"

namespace {

// Each lookup gives a character with scan code 0, or character 0 with a scan code. Ctrl codes
// follow the alphabet, A = 1 to Z = 26, while Alt codes follow the keyboard's rows, so Q is 16 and
// Z is 44. F1 to F10 run from 59 to 68, but F11 jumps to 133. The bracket is tested because it
// comes right after Z in ASCII.
TEST(PcKeys, NamesAndLetterCodesGiveThePcsCodes) {
  const struct {
    const char* what;
    std::optional<pc::KeyCode> got;
    std::optional<pc::KeyCode> want;
  } cases[] = {
      {"Escape", pc::KeyNamed("Escape"), pc::KeyCode{27, 0}},
      {"Space", pc::KeyNamed("Space"), pc::KeyCode{32, 0}},
      {"Up", pc::KeyNamed("Up"), pc::KeyCode{0, 72}},
      {"F10", pc::KeyNamed("F10"), pc::KeyCode{0, 68}},
      {"F11 (past F10's run)", pc::KeyNamed("F11"), pc::KeyCode{0, 133}},
      {"names are case-sensitive", pc::KeyNamed("escape"), std::nullopt},
      {"unknown", pc::KeyNamed("F13"), std::nullopt},
      {"Ctrl+A", pc::CtrlLetter('a'), pc::KeyCode{1, 0}},
      {"Ctrl+Z upper", pc::CtrlLetter('Z'), pc::KeyCode{26, 0}},
      {"Ctrl+digit", pc::CtrlLetter('1'), std::nullopt},
      {"Alt+Q", pc::AltLetter('q'), pc::KeyCode{0, 16}},
      {"Alt+M", pc::AltLetter('M'), pc::KeyCode{0, 50}},
      {"Alt+Z", pc::AltLetter('z'), pc::KeyCode{0, 44}},
      {"Alt+bracket", pc::AltLetter('['), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want) << c.what;
  }
}

// A keystroke as the host hands it over; character 0 means that the key has none and the scan code
// counts.
struct Stroke {
  uint8_t character;
  uint8_t scanCode;
};

TEST(Keyboard, CharactersAndKeysWithoutOne) {
  const struct {
    const char* what;
    Stroke stroke;
    std::vector<uint8_t> codes;
  } cases[] = {
      {"lower case", {'a', 30}, {'a'}}, {"upper case", {'A', 30}, {'A'}}, {"Escape", {27, 1}, {27}},
      {"Enter", {13, 28}, {13}},        {"Up", {0, 72}, {0, 72}},         {"F11", {0, 133}, {0, 133}},
      {"Delete", {0, 83}, {0, 83}},
  };
  for (const auto& c : cases) {
    // A fresh machine for each case, so codes left by a failed one cannot reach the next.
    platform::StartHeadlessForTest();
    host::KeyStroke(c.stroke.character, c.stroke.scanCode);
    std::vector<uint8_t> read;
    // Reads until the queue is empty, so a surplus code would show. Escape comes with scan code 1,
    // yet only 27 may be read: the scan code is passed on only when the character is 0.
    while (rt::KeyPressed()) {
      read.push_back(rt::ReadKey());
    }
    EXPECT_EQ(read, c.codes) << c.what;
  }
}

TEST(Keyboard, KeyTestDoesNotConsume) {
  platform::StartHeadlessForTest();
  EXPECT_FALSE(rt::KeyPressed());
  host::KeyStroke('x', 0);
  EXPECT_TRUE(rt::KeyPressed());
  EXPECT_TRUE(rt::KeyPressed());
  EXPECT_EQ(rt::ReadKey(), 'x');
  EXPECT_FALSE(rt::KeyPressed());
}

TEST(Keyboard, FifteenKeystrokesWaitAtMostTheRestAreDropped) {
  platform::StartHeadlessForTest();
  // Offers a to q, 17 keys. The first 15, a to o, must stay in order; p and q are lost, so a full
  // queue drops the newest stroke and not the oldest.
  for (int i = 1; i <= 17; ++i) {
    host::KeyStroke(static_cast<uint8_t>('a' + i - 1), 0);
  }
  for (int i = 1; i <= 15; ++i) {
    // Stops the test if no key waits, since ReadKey on an empty queue would end the whole test
    // process.
    ASSERT_TRUE(rt::KeyPressed());
    EXPECT_EQ(rt::ReadKey(), 'a' + i - 1);
  }
  EXPECT_FALSE(rt::KeyPressed());

  // Still a ring after wrapping around.
  host::KeyStroke('y', 0);
  host::KeyStroke('z', 0);
  EXPECT_EQ(rt::ReadKey(), 'y');
  EXPECT_EQ(rt::ReadKey(), 'z');
}

TEST(Keyboard, KeyWithoutCharacterTakesOneSlot) {
  platform::StartHeadlessForTest();
  for (int i = 0; i < 15; ++i) {
    // Scan codes 59 to 73 fill all 15 slots, though each key will be read as two codes.
    host::KeyStroke(0, static_cast<uint8_t>(59 + i));
  }
  host::KeyStroke('q', 0);  // full: dropped
  // Reading the 0 takes the stroke out of the queue and keeps its scan code aside for the next
  // read. That frees the slot for r below.
  EXPECT_EQ(rt::ReadKey(), 0);
  host::KeyStroke('r', 0);  // the slot is free again while the scan code waits
  EXPECT_TRUE(rt::KeyPressed());
  EXPECT_EQ(rt::ReadKey(), 59);
  for (int i = 1; i < 15; ++i) {
    EXPECT_EQ(rt::ReadKey(), 0);
    EXPECT_EQ(rt::ReadKey(), 59 + i);
  }
  // r follows directly after the scan codes, which confirms that q was dropped and not merely
  // delayed.
  EXPECT_EQ(rt::ReadKey(), 'r');
  EXPECT_FALSE(rt::KeyPressed());
}

TEST(KeyboardDeathTest, ReadingAnEmptyQueueOnTheTestMachineStops) {
  platform::StartHeadlessForTest();
  // Nobody could press a key while a test blocks, so the test machine ends the process instead of
  // waiting. EXPECT_EXIT runs the call in a child process, and the test itself goes on.
  EXPECT_EXIT(rt::ReadKey(), testing::ExitedWithCode(1), "^test: ReadKey: no key waiting on the test machine");
}

TEST(Memory, BlocksAreCountedAndGivenBack) {
  platform::StartHeadlessForTest();
  EXPECT_EQ(rt::BlocksHeld(), 0u);
  void* lattice = rt::GetMem(4096);
  void* reals = rt::GetMem(16384);
  EXPECT_NE(lattice, reals);
  EXPECT_EQ(rt::BlocksHeld(), 2u);
  // Counts the sizes as requested, with no rounding or bookkeeping added.
  EXPECT_EQ(rt::BytesHeld(), 4096u + 16384u);
  rt::FreeMem(lattice, 4096);
  EXPECT_EQ(rt::BlocksHeld(), 1u);
  rt::FreeMem(reals, 16384);
  EXPECT_EQ(rt::BlocksHeld(), 0u);
  EXPECT_EQ(rt::BytesHeld(), 0u);
}

TEST(Memory, TheWholeHeapCanBeHadAndTheTestMachineReleasesIt) {
  platform::StartHeadlessForTest();
  for (int i = 0; i < 10; ++i) {  // 640000 of the PC's 655360 bytes
    // The pointers are dropped on purpose; restarting the test machine below releases the blocks.
    rt::GetMem(64000);
  }
  // 640000 + 15360 = 655360, which takes the heap to its last byte.
  rt::GetMem(15360);
  EXPECT_EQ(rt::BytesHeld(), 655360u);
  platform::StartHeadlessForTest();
  EXPECT_EQ(rt::BlocksHeld(), 0u);
  // 65535 is the largest block one request may ask for, and it can be had only because the restart
  // emptied the full heap.
  EXPECT_NE(rt::GetMem(65535), nullptr);
  platform::StartHeadlessForTest();
}

TEST(MemoryDeathTest, WrongUseStopsWithARuntimeError) {
  platform::StartHeadlessForTest();
  void* block = rt::GetMem(4096);
  // The failing call runs in a child process, so the block is still held here and can be given
  // back properly further down.
  EXPECT_EXIT(rt::FreeMem(block, 16384), testing::ExitedWithCode(1),
              "^test: runtime error: block of 4096 bytes given back as 16384 bytes\n$");
  int local = 0;
  EXPECT_EXIT(rt::FreeMem(&local, 16384), testing::ExitedWithCode(1),
              "^test: runtime error: block given back that is not held \\(16384 bytes\\)\n$");
  rt::FreeMem(block, 4096);
  // The block has just been given back, so a second return is reported like an address that never
  // came from GetMem.
  EXPECT_EXIT(rt::FreeMem(block, 4096), testing::ExitedWithCode(1), "block given back that is not held");
  // Sizes must lie between 1 and 65535. The ones just outside are refused as such, without the
  // words `out of memory`.
  EXPECT_EXIT(rt::GetMem(0), testing::ExitedWithCode(1), "runtime error: no block of 0 bytes");
  EXPECT_EXIT(rt::GetMem(65536), testing::ExitedWithCode(1), "runtime error: no block of 65536 bytes");
}

TEST(MemoryDeathTest, OutOfMemoryNamesTheSize) {
  platform::StartHeadlessForTest();
  // After the first 64000 bytes only 36000 remain, so the second request fails though its size is
  // allowed.
  rt::SetHeapLimit(100000);
  rt::GetMem(64000);
  EXPECT_EXIT(rt::GetMem(64000), testing::ExitedWithCode(1),
              "^test: runtime error: out of memory: no block of 64000 bytes\n$");
  // Releases the block still held, so that later tests start their counts at zero.
  platform::StartHeadlessForTest();
}

}  // namespace
