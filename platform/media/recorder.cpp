// The native recorder: the grid of moments on the program's thread, a bounded queue of screen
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

#include "frames.h"
#include "gif_encoder.h"
#include "machine_internal.h"
#include "pc.h"

namespace recorder {
namespace {

constexpr size_t kQueueSlots = 8;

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
Grid grid;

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

std::string Absolute(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::absolute(name, ignored).string();
}

class Writer final : public FrameEncoder {
 public:
  // Takes the frames from the queue until told to stop or it must end by itself.
  void Run() {
    frames_.Start(settings.framesPerSecond);
    for (;;) {
      std::unique_lock<std::mutex> guard(lock);
      frameQueued.wait(guard, [] { return queueCount > 0 || stopAsked; });
      if (queueCount == 0) break;
      QueuedFrame& frame = queue[queueHead];
      const bool over = workerDone;
      guard.unlock();
      if (!over) frames_.Take(frame.screen, frame.index, *this);
      guard.lock();
      queueHead = (queueHead + 1) % kQueueSlots;
      --queueCount;
      slotFreed.notify_one();
    }
    if (!ended_ && frames_.Started() && frames_.Finish(endIndex, *this)) End();
  }

  bool Begin(const Screen& first) override {
    std::string error;
    if (!encoder_.Begin(first, &error)) {
      Fail(error);
      return false;
    }
    return Flush();
  }

  bool Add(const Screen& screen, const Screen* previous, int delay) override {
    std::string error;
    if (!encoder_.Add(screen, previous, delay, &error)) {
      Fail(error);
      return false;
    }
    return true;
  }

  bool Added() override {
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

 private:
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

  Frames frames_;
  GifEncoder encoder_;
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
  const bool nothing = !grid.Begun();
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
    if (!ok) std::fprintf(stderr, "%s: recording stopped: %s\n", rt::internal::ProgramName(), failure.c_str());
    if (ok && nothing)
      std::fprintf(stderr, "%s: recording not written: no picture was shown (%s)\n", rt::internal::ProgramName(),
                   path.c_str());
    return ok;
  }
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: recording stopped: cannot write %s: %s\n", rt::internal::ProgramName(), path.c_str(),
                 std::strerror(errno));
    std::filesystem::remove(temporaryPath, ignored);
    return false;
  }
  if (capped) {
    std::fprintf(stderr, "%s: recording stopped at the size cap of %llu MB: written to %s\n",
                 rt::internal::ProgramName(), static_cast<unsigned long long>(settings.maxBytes / 1000000),
                 Absolute(path).c_str());
  } else if (settings.announce) {
    std::fprintf(stderr, "%s: recording written to %s\n", rt::internal::ProgramName(), Absolute(path).c_str());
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
    std::fprintf(stderr, "%s: recording not started: cannot write %s: %s\n", rt::internal::ProgramName(),
                 temporaryPath.c_str(), std::strerror(errno));
    return false;
  }
  if (!queue) queue = std::make_unique<QueuedFrame[]>(kQueueSlots);
  recording = true;
  grid.Start(settings.framesPerSecond, settings.ticksPerSecond);
  queueHead = queueCount = 0;
  stopAsked = workerDone = capped = false;
  failure.clear();
  endIndex = 0;
  StartWorker();
  if (settings.announce)
    std::fprintf(stderr, "%s: recording to %s\n", rt::internal::ProgramName(), Absolute(path).c_str());
  return true;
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
    return Close(grid.Next()) ? Change::kEnded : Change::kFailed;
  }
  grid.Show(from, until, picture, registers, onAGridMoment, Queue);
  return Change::kNone;
}

bool Stop(uint64_t now) {
  if (!recording) return true;
  bool ended = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    ended = workerDone;
  }
  if (!ended) grid.Stop(now, Queue);
  return Close(grid.Next());
}

}  // namespace recorder
