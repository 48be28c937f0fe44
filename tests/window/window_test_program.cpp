// A small program on the platform alone for the window's tests: a known picture, and every key
// and mouse change it sees written on stdout (straight, not through the PC's console). Escape
// ends it; t and g switch to text mode and back; p paints a white square; h installs an
// event-mouse handler, after which the motion counters are written too; w writes "bonjour" with
// the runtime's console line; d sets scattered pixels to register 15 and takes them back at the next
// d; r changes register 4 to green and back.
#include <cstdio>
#include <string>

#include "pc.h"
#include "runtime.h"
#include "start.h"
#include "window_test_dots.h"

namespace {

void Fill(int left, int top, int width, int height, uint8_t colour) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) pc::Picture()[pc::kScreenWidth * y + x] = colour;
  }
}

// Left half register 4, right half register 1, register 200 (63, 32, 13) in the top left corner,
// register 15 in the bottom right corner.
void DrawPicture() {
  pc::EnterGraphicsMode();
  pc::WriteColourRegister(200, 63, 32, 13);
  Fill(0, 0, 160, 200, 4);
  Fill(160, 0, 160, 200, 1);
  Fill(0, 0, 20, 20, 200);
  Fill(300, 180, 20, 20, 15);
}

void ToggleDots() {
  static bool set = false;
  set = !set;
  for (const int y : windowtest::kDotRows) {
    for (const int x : windowtest::kDotColumns) {
      const bool corner = (x < 20 && y < 20) || (x >= 300 && y >= 180);
      const uint8_t was = corner ? (x < 20 ? 200 : 15) : (x < 160 ? 4 : 1);
      pc::Picture()[pc::kScreenWidth * y + x] = set ? 15 : was;
    }
  }
}

void OnMouseEvent(uint16_t, uint16_t, uint16_t, uint16_t) {}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  platform::StartPlatform(argc, argv, "windowtest");
  DrawPicture();
  pc::MouseReset();
  pc::MouseState last = pc::MouseReadState();
  bool handler = false;
  Say("ready");
  for (;;) {
    if (rt::KeyPressed()) {
      const uint8_t key = rt::ReadKey();
      Say("key " + std::to_string(key));
      if (key == 27) rt::Halt(0);
      if (key == 't') pc::EnterTextMode();
      if (key == 'g') DrawPicture();
      if (key == 'p') Fill(100, 100, 20, 20, 15);
      if (key == 'd') ToggleDots();
      if (key == 'r') {
        static bool green = false;
        green = !green;
        pc::WriteColourRegister(4, green ? 0 : 42, green ? 63 : 0, 0);
      }
      if (key == 'w') {
        rt::WriteLine("bonjour");
        std::fflush(stdout);
      }
      if (key == 'h') {
        pc::MouseSetEventHandler(31, OnMouseEvent);
        pc::MouseReadMotion();
        handler = true;
      }
    }
    if (handler) {
      const pc::MouseMotion motion = pc::MouseReadMotion();
      if (motion.horizontal != 0 || motion.vertical != 0) {
        Say("motion " + std::to_string(motion.horizontal) + " " + std::to_string(motion.vertical));
      }
    }
    const pc::MouseState now = pc::MouseReadState();
    if (now.column != last.column || now.row != last.row || now.buttons != last.buttons) {
      Say("mouse " + std::to_string(now.column) + " " + std::to_string(now.row) + " " + std::to_string(now.buttons));
      last = now;
    }
  }
}
