// The grid of a recording's moments and the merging and timing of its frames.
#include "frames.h"

#include <cstring>
#include <utility>

namespace recorder {
namespace {

using Wide = unsigned __int128;

constexpr uint64_t kLongestDelay = 65535;

}  // namespace

void TakeScreen(Screen* screen) {
  if (pc::InGraphicsMode()) {
    std::memcpy(screen->pixels, pc::Picture(), sizeof screen->pixels);
    std::memcpy(screen->registers, pc::ColourRegisters(), sizeof screen->registers);
  } else {
    std::memset(screen, 0, sizeof *screen);
  }
}

void CopyScreen(Screen* screen, const uint8_t* picture, const uint8_t* registers) {
  if (picture != nullptr && registers != nullptr) {
    std::memcpy(screen->pixels, picture, sizeof screen->pixels);
    std::memcpy(screen->registers, registers, sizeof screen->registers);
  } else {
    TakeScreen(screen);
  }
}

bool SameScreen(const Screen& a, const Screen& b) {
  return std::memcmp(a.pixels, b.pixels, sizeof a.pixels) == 0 &&
         std::memcmp(a.registers, b.registers, sizeof a.registers) == 0;
}

// ---- Grid -----------------------------------------------------------------------------------------

void Grid::Start(int framesPerSecond, uint64_t ticksPerSecond) {
  framesPerSecond_ = framesPerSecond;
  ticksPerSecond_ = ticksPerSecond;
  if (!held_) held_ = std::make_unique<Screen>();
  begun_ = false;
  heldValid_ = false;
  origin_ = next_ = 0;
}

// Whether grid moment `index` lies before `time`.
bool Grid::Before(uint64_t index, uint64_t time) const {
  if (time <= origin_) return false;
  return static_cast<Wide>(index) * ticksPerSecond_ <
         static_cast<Wide>(time - origin_) * static_cast<Wide>(framesPerSecond_);
}

// The first grid moment at or after `time`.
uint64_t Grid::FirstAtOrAfter(uint64_t time) const {
  if (time <= origin_) return 0;
  const Wide scaled = static_cast<Wide>(time - origin_) * static_cast<Wide>(framesPerSecond_);
  return static_cast<uint64_t>((scaled + ticksPerSecond_ - 1) / ticksPerSecond_);
}

// A screen on screen until `until` takes the grid moments not taken yet before then, or the first
// one not taken yet when it must be recorded and none lies before `until`.
void Grid::TakeMoments(uint64_t until, bool onAGridMoment, const uint8_t* picture, const uint8_t* registers,
                       TakeFrame take) {
  if (Before(next_, until)) {
    take(next_, picture, registers);
    next_ = FirstAtOrAfter(until);
  } else if (onAGridMoment) {
    take(next_, picture, registers);
    ++next_;
  }
}

// The screen held since the last open-ended Show, on screen until `until`.
void Grid::TakeHeld(uint64_t until, TakeFrame take) {
  if (heldValid_) TakeMoments(until, heldOnAGridMoment_, held_->pixels, held_->registers, take);
  heldValid_ = false;
}

void Grid::Show(uint64_t from, uint64_t until, const uint8_t* picture, const uint8_t* registers, bool onAGridMoment,
                TakeFrame take) {
  if (!begun_) {
    if (!pc::InGraphicsMode()) return;
    begun_ = true;
    origin_ = from;
    next_ = 0;
  }
  // What was on screen since the last open-ended Show covers the grid moments before `from`.
  TakeHeld(from, take);
  if (until > from) {
    TakeMoments(until, onAGridMoment, picture, registers, take);
  } else {
    CopyScreen(held_.get(), picture, registers);
    heldValid_ = true;
    heldOnAGridMoment_ = onAGridMoment;
  }
}

void Grid::Stop(uint64_t now, TakeFrame take) {
  if (begun_) TakeHeld(now, take);
  heldValid_ = false;
}

// ---- Frames ---------------------------------------------------------------------------------------

void Frames::Start(int framesPerSecond) {
  framesPerSecond_ = framesPerSecond;
  pending_.reset();
  previous_.reset();
  pendingIndex_ = 0;
  hasPrevious_ = false;
}

// Hundredths of a second from grid moment 0 to grid moment `index`, rounded: the delays are
// differences of these, so their sum stays true.
uint64_t Frames::Hundredths(uint64_t index) const {
  const uint64_t fps = static_cast<uint64_t>(framesPerSecond_);
  return (index * 200 + fps) / (2 * fps);
}

bool Frames::Take(const Screen& screen, uint64_t index, FrameEncoder& encoder) {
  if (pending_ == nullptr) {
    pending_ = std::make_unique<Screen>();
    previous_ = std::make_unique<Screen>();
    std::memcpy(pending_.get(), &screen, sizeof(Screen));
    pendingIndex_ = index;
    return encoder.Begin(screen);
  }
  if (SameScreen(screen, *pending_)) return true;  // one frame, shown the longer
  if (!WritePending(index, encoder)) return false;
  std::swap(previous_, pending_);
  hasPrevious_ = true;
  std::memcpy(pending_.get(), &screen, sizeof(Screen));
  pendingIndex_ = index;
  return true;
}

// The pending frame, shown until grid moment `until`.
bool Frames::WritePending(uint64_t until, FrameEncoder& encoder) {
  if (pending_ == nullptr) return true;
  // A delay holds at most 65535 hundredths: a screen shown longer goes on in frames of one
  // unchanged pixel, none shorter than two hundredths.
  uint64_t delay = Hundredths(until) - Hundredths(pendingIndex_);
  const Screen* before = hasPrevious_ ? previous_.get() : nullptr;
  do {
    const uint64_t part = delay > kLongestDelay ? kLongestDelay - 2 : delay;
    if (!encoder.Add(*pending_, before, static_cast<int>(part))) return false;
    before = pending_.get();
    delay -= part;
  } while (delay > 0);
  return encoder.Added();
}

}  // namespace recorder
