// A tiny program on the bare platform, for the end-to-end tests of the headless machine.
// Picture row 0: bytes 0..3 the step count (little-endian), 4 the buttons, 5..6 the driver column,
// 7 the driver row, 8 the answer of the driver reset, 9 how many codes row 1 holds. Row 1: the
// codes ReadKey gave, in order. Rows 2.. get random pixels every step.
// Keys: Escape ends with 0; w reads one more key at once (a blocking read); m reads the mouse until
// the left button is down; d waits 1500 ms; r seeds the generator; g holds a block and ends with 4;
// t takes blocks until the heap runs out; c changes colour register 7 (to the step count's low bits).
#include <cstdint>

#include "pc.h"
#include "runtime.h"
#include "start.h"

namespace {

int logged = 0;

void Log(uint8_t code) {
  if (logged < pc::kScreenWidth) {
    pc::Picture()[pc::kScreenWidth + logged++] = code;
    pc::Picture()[9] = static_cast<uint8_t>(logged);
  }
}

uint8_t ReadAndLog() {
  const uint8_t code = rt::ReadKey();
  Log(code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  platform::StartPlatform(argc, argv, "platformtest");
  pc::EnterGraphicsMode();
  const uint16_t reset = pc::MouseReset();
  uint8_t* picture = pc::Picture();
  picture[8] = static_cast<uint8_t>(reset);
  uint32_t step = 0;
  for (;;) {
    ++step;
    for (int i = 0; i < 4; ++i) {
      picture[static_cast<size_t>(rt::Random(pc::kPictureBytes - 2 * pc::kScreenWidth)) + 2 * pc::kScreenWidth] =
          static_cast<uint8_t>(rt::Random(256));
    }
    for (int i = 0; i < 4; ++i) {
      picture[i] = static_cast<uint8_t>(step >> (8 * i));
    }
    const pc::MouseState mouse = pc::MouseReadState();
    picture[4] = static_cast<uint8_t>(mouse.buttons);
    picture[5] = static_cast<uint8_t>(mouse.column);
    picture[6] = static_cast<uint8_t>(mouse.column >> 8);
    picture[7] = static_cast<uint8_t>(mouse.row);
    if (!rt::KeyPressed()) {
      continue;
    }
    const uint8_t key = ReadAndLog();
    if (key == 0) {
      ReadAndLog();
    } else if (key == 27) {
      pc::EnterTextMode();
      rt::Halt(0);
    } else if (key == 'w') {
      ReadAndLog();
    } else if (key == 'm') {
      while ((pc::MouseReadState().buttons & pc::kButtonLeft) == 0) {
      }
    } else if (key == 'c') {
      pc::WriteColourRegister(7, static_cast<uint8_t>(step), static_cast<uint8_t>(step >> 1), 63);
    } else if (key == 'r') {
      rt::Randomize();
    } else if (key == 'd') {
      rt::Delay(1500);
    } else if (key == 'g') {
      rt::GetMem(4096);
      rt::Halt(4);
    } else if (key == 't') {
      for (int i = 0; i < 11; ++i) {  // 720885 bytes: more than the PC's heap
        rt::GetMem(65535);
      }
    }
  }
}
