// The recorder: a timeline of grid moments on the backend's clock, a bounded queue of screen
// copies, and an encoding thread that merges identical frames, encodes through GifEncoder and
// writes the file.
#include "recorder.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>

#include "gif_encoder.h"
#include "pc.h"
#include "picture_files.h"

namespace recorder {
namespace {

using Wide = unsigned __int128;

constexpr size_t kQueueSlots = 8;
constexpr uint64_t kLongestDelay = 65535;

struct QueuedFrame {
  Screen screen;
  uint64_t index;  // its grid moment
};

// ---- Set by Start before the encoding thread starts, read by both --------------------------------

Settings settings;
std::string path;
std::string temporaryPath;

// ---- Program thread --------------------------------------------------------------------------------

bool recording = false;
bool begun = false;            // the first screen in the graphics mode has come
uint64_t origin = 0;           // grid moment 0 on the caller's clock
uint64_t nextIndex = 0;        // the first grid moment not taken yet
std::unique_ptr<Screen> held;  // the screen shown since the last open-ended Show
bool heldValid = false;
bool heldOnAGridMoment = false;
int freshNumber = 0;

// ---- Shared with the encoding thread (under `lock`) --------------------------------------------

std::mutex lock;
std::condition_variable frameQueued;
std::condition_variable slotFreed;
std::unique_ptr<QueuedFrame[]> queue;
size_t queueHead = 0;
size_t queueCount = 0;
bool stopAsked = false;
uint64_t endIndex = 0;
bool workerDone = false;  // it ended by itself: size cap or write failure
bool capped = false;
std::string failure;  // empty unless a write failed
std::thread worker;

// ---- Encoding thread only ------------------------------------------------------------------------

std::FILE* file = nullptr;

// Hundredths of a second from grid moment 0 to grid moment `index`, rounded: the delays are
// differences of these, so their sum stays true.
uint64_t Hundredths(uint64_t index) {
  const uint64_t fps = static_cast<uint64_t>(settings.framesPerSecond);
  return (index * 200 + fps) / (2 * fps);
}

// Whether grid moment `index` lies before `time`.
bool Before(uint64_t index, uint64_t time) {
  if (time <= origin) return false;
  return static_cast<Wide>(index) * settings.ticksPerSecond <
         static_cast<Wide>(time - origin) * static_cast<Wide>(settings.framesPerSecond);
}

// The first grid moment at or after `time`.
uint64_t FirstAtOrAfter(uint64_t time) {
  if (time <= origin) return 0;
  const Wide scaled = static_cast<Wide>(time - origin) * static_cast<Wide>(settings.framesPerSecond);
  return static_cast<uint64_t>((scaled + settings.ticksPerSecond - 1) / settings.ticksPerSecond);
}

std::string Absolute(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::absolute(name, ignored).string();
}

class Writer {
 public:
  // Takes the frames from the queue until told to stop or it must end by itself.
  void Run() {
    for (;;) {
      std::unique_lock<std::mutex> guard(lock);
      frameQueued.wait(guard, [] { return queueCount > 0 || stopAsked; });
      if (queueCount == 0) break;
      QueuedFrame& frame = queue[queueHead];
      const bool over = workerDone;
      guard.unlock();
      if (!over) Take(frame);
      guard.lock();
      queueHead = (queueHead + 1) % kQueueSlots;
      --queueCount;
      slotFreed.notify_one();
    }
    if (!ended_ && pending_ != nullptr) Finish(endIndex);
  }

 private:
  void Take(const QueuedFrame& frame) {
    if (pending_ == nullptr) {
      pending_ = std::make_unique<Screen>();
      previous_ = std::make_unique<Screen>();
      std::memcpy(pending_.get(), &frame.screen, sizeof(Screen));
      pendingIndex_ = frame.index;
      std::string error;
      if (!encoder_.Begin(frame.screen, &error)) return Fail(error);
      Flush();
      return;
    }
    if (SameScreen(frame.screen, *pending_)) return;  // one frame, shown the longer
    if (!WritePending(frame.index)) return;
    std::swap(previous_, pending_);
    hasPrevious_ = true;
    std::memcpy(pending_.get(), &frame.screen, sizeof(Screen));
    pendingIndex_ = frame.index;
  }

  // The pending frame, shown until grid moment `until`; false when the recording ended.
  bool WritePending(uint64_t until) {
    std::string error;
    // A delay holds at most 65535 hundredths: a screen shown longer goes on in frames of one
    // unchanged pixel, none shorter than two hundredths.
    uint64_t delay = Hundredths(until) - Hundredths(pendingIndex_);
    const Screen* before = hasPrevious_ ? previous_.get() : nullptr;
    do {
      const uint64_t part = delay > kLongestDelay ? kLongestDelay - 2 : delay;
      if (!encoder_.Add(*pending_, before, static_cast<int>(part), &error)) {
        Fail(error);
        return false;
      }
      before = pending_.get();
      delay -= part;
    } while (delay > 0);
    // Room is kept for the trailer: the file never passes the cap.
    if (written_ + encoder_.Bytes().size() + 1 > settings.maxBytes) {
      encoder_.Bytes().clear();
      {
        std::lock_guard<std::mutex> guard(lock);
        capped = true;
        workerDone = true;
      }
      End();
      return false;
    }
    return Flush();
  }

  void Finish(uint64_t until) {
    if (WritePending(until)) End();
  }

  void End() {
    ended_ = true;
    std::string error;
    if (!encoder_.End(&error)) return Fail(error);
    Flush();
  }

  bool Flush() {
    std::vector<uint8_t>& bytes = encoder_.Bytes();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      Fail("cannot write " + path + ": " + std::strerror(errno));
      return false;
    }
    written_ += bytes.size();
    bytes.clear();
    return true;
  }

  void Fail(const std::string& error) {
    ended_ = true;
    std::lock_guard<std::mutex> guard(lock);
    if (failure.empty()) failure = error;
    workerDone = true;
  }

  GifEncoder encoder_;
  std::unique_ptr<Screen> pending_;
  std::unique_ptr<Screen> previous_;
  uint64_t pendingIndex_ = 0;
  bool hasPrevious_ = false;
  bool ended_ = false;
  uint64_t written_ = 0;
};

void RunWriter() {
  Writer writer;
  writer.Run();
}

// The encoding thread takes no signals: they stay with the program's thread, which handles them.
void StartWorker() {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  worker = std::thread(RunWriter);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Copies the machine's screen now into `screen`, or `picture` and `registers` when given.
void CopyScreen(Screen* screen, const uint8_t* picture, const uint8_t* registers) {
  if (picture != nullptr && registers != nullptr) {
    std::memcpy(screen->pixels, picture, sizeof screen->pixels);
    std::memcpy(screen->registers, registers, sizeof screen->registers);
  } else {
    TakeScreen(screen);
  }
}

// A frame for grid moment `index` (see CopyScreen).
void Queue(uint64_t index, const uint8_t* picture, const uint8_t* registers) {
  std::unique_lock<std::mutex> guard(lock);
  slotFreed.wait(guard, [] { return queueCount < kQueueSlots; });
  QueuedFrame& slot = queue[(queueHead + queueCount) % kQueueSlots];
  guard.unlock();
  CopyScreen(&slot.screen, picture, registers);
  slot.index = index;
  guard.lock();
  ++queueCount;
  frameQueued.notify_one();
}

// A screen on screen until `until` takes the grid moments not taken yet before then, or the first
// one not taken yet when it must be recorded and none lies before `until`.
void TakeGridMoments(uint64_t until, bool onAGridMoment, const uint8_t* picture, const uint8_t* registers) {
  if (Before(nextIndex, until)) {
    Queue(nextIndex, picture, registers);
    nextIndex = FirstAtOrAfter(until);
  } else if (onAGridMoment) {
    Queue(nextIndex, picture, registers);
    ++nextIndex;
  }
}

// The screen held since the last open-ended Show, on screen until `until`.
void TakeHeld(uint64_t until) {
  if (heldValid) TakeGridMoments(until, heldOnAGridMoment, held->pixels, held->registers);
  heldValid = false;
}

// Joins the encoding thread (told to stop at grid moment `end`), then renames or removes the
// file. True when the file is whole.
bool Close(uint64_t end) {
  {
    std::lock_guard<std::mutex> guard(lock);
    stopAsked = true;
    endIndex = end;
  }
  frameQueued.notify_one();
  worker.join();
  recording = false;
  const bool nothing = !begun;
  bool ok = failure.empty();
  if (std::ferror(file) != 0 && ok) {
    failure = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    failure = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  file = nullptr;
  std::error_code ignored;
  if (!ok || nothing) {
    std::filesystem::remove(temporaryPath, ignored);
    if (!ok) std::fprintf(stderr, "recording stopped: %s\n", failure.c_str());
    if (ok && nothing) std::fprintf(stderr, "recording not written: no picture was shown (%s)\n", path.c_str());
    return ok;
  }
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "recording stopped: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::filesystem::remove(temporaryPath, ignored);
    return false;
  }
  if (capped) {
    std::fprintf(stderr, "recording stopped at the size cap of %llu MB: written to %s\n",
                 static_cast<unsigned long long>(settings.maxBytes / 1000000), Absolute(path).c_str());
  } else if (settings.announce) {
    std::fprintf(stderr, "recording written to %s\n", Absolute(path).c_str());
  }
  return true;
}

}  // namespace

bool Start(const std::string& target, const Settings& chosen) {
  if (recording) return true;
  settings = chosen;
  path = target;
  temporaryPath = target + ".part";
  file = std::fopen(temporaryPath.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "recording not started: cannot write %s: %s\n", temporaryPath.c_str(), std::strerror(errno));
    return false;
  }
  if (!held) held = std::make_unique<Screen>();
  if (!queue) queue = std::make_unique<QueuedFrame[]>(kQueueSlots);
  recording = true;
  begun = false;
  heldValid = false;
  origin = nextIndex = 0;
  queueHead = queueCount = 0;
  stopAsked = workerDone = capped = false;
  failure.clear();
  endIndex = 0;
  StartWorker();
  if (settings.announce) std::fprintf(stderr, "recording to %s\n", Absolute(path).c_str());
  return true;
}

bool StartFresh(const Settings& chosen) {
  return Start(media::FreshName(chosen.programName, ".gif", &freshNumber), chosen);
}

bool Recording() { return recording; }
const std::string& Path() { return path; }

Change Show(uint64_t from, uint64_t until, const uint8_t* picture, const uint8_t* registers, bool onAGridMoment) {
  if (!recording) return Change::kNone;
  bool ended = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    ended = workerDone;
  }
  if (ended) {
    return Close(nextIndex) ? Change::kEnded : Change::kFailed;
  }
  if (!begun) {
    if (!pc::InGraphicsMode()) return Change::kNone;
    begun = true;
    origin = from;
    nextIndex = 0;
  }
  // What was on screen since the last open-ended Show covers the grid moments before `from`.
  TakeHeld(from);
  if (until > from) {
    TakeGridMoments(until, onAGridMoment, picture, registers);
  } else {
    CopyScreen(held.get(), picture, registers);
    heldValid = true;
    heldOnAGridMoment = onAGridMoment;
  }
  return Change::kNone;
}

bool Stop(uint64_t now) {
  if (!recording) return true;
  bool ended = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    ended = workerDone;
  }
  if (!ended && begun) TakeHeld(now);
  heldValid = false;
  return Close(nextIndex);
}

void Toggle(const Settings& chosen, uint64_t now) {
  if (recording) {
    Stop(now);
  } else if (StartFresh(chosen)) {
    Show(now, now);
  }
}

}  // namespace recorder
