// key_sampler.cpp - the screen sampled from a timer signal a while into the step after a key.
#include "key_sampler.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace host::windowparts {

// Copies the machine's screen from a timer signal once the program's thread has run for a given
// time. Arm notes the thread's running time and starts the timer, OnSignal takes the sample or
// sets the timer again, and Take hands the sample out once. The flags wanted_ and taken_ pass
// sample_ between handler and program, both on one thread.
int64_t ThreadRunningNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

Frame KeySampler::sample_;
const ConsoleScreen* KeySampler::console_ = nullptr;
volatile std::sig_atomic_t KeySampler::wanted_ = 0;
volatile std::sig_atomic_t KeySampler::taken_ = 0;
int64_t KeySampler::armedAt_ = 0;
int64_t KeySampler::runFor_ = 0;
int KeySampler::settings_ = 0;
timer_t KeySampler::timer_{};

// One shot, as the interval stays zero. A time of 0 would disarm the timer.
void KeySampler::SetTimer(int64_t nanoseconds) {
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
  when.it_value.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  timer_settime(timer_, 0, &when, nullptr);
}

void KeySampler::OnSignal(int) {
  if (wanted_ == 0) return;
  // Held off its core: not there yet (a few times at most, should the clock lag).
  const int64_t toRun = runFor_ - (ThreadRunningNanoseconds() - armedAt_);
  if (toRun > 2000 && settings_ < 8) {
    ++settings_;
    SetTimer(std::max<int64_t>(toRun, 5000));
    return;
  }
  sample_.TakeFromMachine(*console_);
  wanted_ = 0;
  std::atomic_signal_fence(std::memory_order_release);
  taken_ = 1;
}

void KeySampler::Open(const ConsoleScreen* console) {
  console_ = console;
  wanted_ = 0;
  taken_ = 0;
  signal_ = SIGRTMIN + 3;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_, &action, &previous_);
  sigevent event{};
  // Aims the signal at this thread, so the handler's running-time clock is the one Arm read.
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = signal_;
  event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  made_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
}

void KeySampler::Close() {
  if (!made_) return;
  Disarm();
  timer_delete(timer_);
  sigaction(signal_, &previous_, nullptr);
  made_ = false;
}

void KeySampler::Arm(uint64_t nanoseconds) {
  // An untaken sample blocks arming, which keeps the handler from overwriting it.
  if (!made_ || taken_ != 0) return;
  armedAt_ = ThreadRunningNanoseconds();
  runFor_ = static_cast<int64_t>(nanoseconds);
  settings_ = 0;
  std::atomic_signal_fence(std::memory_order_release);
  wanted_ = 1;
  SetTimer(runFor_);
}

void KeySampler::Disarm() {
  if (!made_ || wanted_ == 0) return;
  wanted_ = 0;
  const itimerspec never{};
  timer_settime(timer_, 0, &never, nullptr);
}

const Frame* KeySampler::Take() {
  if (taken_ == 0) return nullptr;
  std::atomic_signal_fence(std::memory_order_acquire);
  taken_ = 0;
  // Points to the shared sample, which the next arming may overwrite.
  return &sample_;
}

}  // namespace host::windowparts
