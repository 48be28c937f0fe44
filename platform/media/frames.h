// frames.h - what a recording shows, apart from how it is encoded: the grid of moments on the
// backend's clock that takes the screen on at each, and the frames that merge identical screens
// and time them in hundredths. The native recorder runs the grid on the program's thread and the
// frames on its encoding thread; the page runs both on its one thread and encodes in a worker.
#pragma once

#include <cstdint>
#include <memory>

#include "pc.h"

namespace recorder {

// One screen as recorded: text mode is all zero (a black picture).
struct Screen {
  uint8_t pixels[pc::kPictureBytes];
  uint8_t registers[pc::kPaletteBytes];
};

// The screen the machine shows now.
void TakeScreen(Screen* screen);
// The machine's screen now into `screen`, or `picture` and `registers` when given.
void CopyScreen(Screen* screen, const uint8_t* picture, const uint8_t* registers);
bool SameScreen(const Screen& a, const Screen& b);

// Takes the screen of grid moment `index` (as CopyScreen has it).
using TakeFrame = void (*)(uint64_t index, const uint8_t* picture, const uint8_t* registers);

// The grid moments a recording takes, `framesPerSecond` of them a second of the caller's clock.
class Grid {
 public:
  void Start(int framesPerSecond, uint64_t ticksPerSecond);
  // The first screen in the graphics mode has come: moment 0 is when it came.
  bool Begun() const { return begun_; }
  // The first grid moment not taken yet.
  uint64_t Next() const { return next_; }
  // As recorder::Show: the screen on from `from` until `until`, or until the next call when they
  // are equal (`picture` and `registers`, when given, instead of the machine's); with
  // `onAGridMoment` it takes a grid moment even when it is on for less than one.
  void Show(uint64_t from, uint64_t until, const uint8_t* picture, const uint8_t* registers, bool onAGridMoment,
            TakeFrame take);
  // The recording ends at `now`: the screen held since the last open-ended Show covers the moments
  // before it.
  void Stop(uint64_t now, TakeFrame take);

 private:
  bool Before(uint64_t index, uint64_t time) const;
  uint64_t FirstAtOrAfter(uint64_t time) const;
  void TakeMoments(uint64_t until, bool onAGridMoment, const uint8_t* picture, const uint8_t* registers,
                   TakeFrame take);
  void TakeHeld(uint64_t until, TakeFrame take);

  int framesPerSecond_ = 30;
  uint64_t ticksPerSecond_ = 1000;
  bool begun_ = false;
  uint64_t origin_ = 0;  // grid moment 0 on the caller's clock
  uint64_t next_ = 0;
  std::unique_ptr<Screen> held_;  // the screen shown since the last open-ended Show
  bool heldValid_ = false;
  bool heldOnAGridMoment_ = false;
};

// Where the frames go: an encoder into a GIF.
class FrameEncoder {
 public:
  virtual ~FrameEncoder() = default;
  // The file's start from the first screen (its registers are the global colour table).
  virtual bool Begin(const Screen& first) = 0;
  // `screen` shown for `delay` hundredths, drawn over `previous` (nullptr for the first frame).
  virtual bool Add(const Screen& screen, const Screen* previous, int delay) = 0;
  // One screen's frames are all added; false ends the recording (the size cap).
  virtual bool Added() = 0;
};

// The taken screens as GIF frames: identical ones merged, each shown until the next differs, a
// delay of at most 65535 hundredths a frame.
class Frames {
 public:
  void Start(int framesPerSecond);
  bool Started() const { return pending_ != nullptr; }
  // The screen of grid moment `index` (moments come in order). False once a call to the encoder
  // failed or ended the recording.
  bool Take(const Screen& screen, uint64_t index, FrameEncoder& encoder);
  // The last screen, shown until grid moment `end`. False as Take.
  bool Finish(uint64_t end, FrameEncoder& encoder) { return WritePending(end, encoder); }

 private:
  uint64_t Hundredths(uint64_t index) const;
  bool WritePending(uint64_t until, FrameEncoder& encoder);

  int framesPerSecond_ = 30;
  std::unique_ptr<Screen> pending_;
  std::unique_ptr<Screen> previous_;
  uint64_t pendingIndex_ = 0;
  bool hasPrevious_ = false;
};

}  // namespace recorder
