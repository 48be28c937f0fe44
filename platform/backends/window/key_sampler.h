// key_sampler.h - what the PC's monitor shows after a key. The monitor scans picture memory out
// all the time, so what a program draws after reading a key and covers again in its next step
// (wave320's value panel) stands there for most of that step, though no poll point ever sees it.
// After a key read the window takes one sample of the screen during the step that follows, from a
// timer signal delivered to the program's thread (the handler runs there, between any two of its
// instructions), and presents it next instead of the machine's screen. The moment is counted in
// the thread's own running time: a program held off its core right after the key (a loaded
// machine) has not drawn yet when the timer fires, so the timer is set again for the running time
// still to come.
#pragma once

#include <csignal>
#include <cstdint>
#include <ctime>

#include "frame.h"
#include "window_console.h"

namespace host::windowparts {

// The calling thread's running time (async-signal-safe): a step measured in it is not lengthened
// by the time a loaded machine holds the program off its core.
int64_t ThreadRunningNanoseconds();

class KeySampler {
 public:
  KeySampler() = default;
  KeySampler(const KeySampler&) = delete;
  KeySampler& operator=(const KeySampler&) = delete;
  ~KeySampler() { Close(); }

  // The timer, aimed at the calling thread (the program's); samples take `console` with them.
  void Open(const ConsoleScreen* console);
  void Close();
  // Samples the screen once the program's thread has run `nanoseconds` more (unless a sample
  // waits to be shown).
  void Arm(uint64_t nanoseconds);
  void Disarm();
  // The sample taken since the last arming, if any; once.
  const Frame* Take();

 private:
  static void OnSignal(int);
  static void SetTimer(int64_t nanoseconds);

  // What the signal handler reads and writes: a handler reaches no object, so this part is the
  // class's own (one program thread, one sampler).
  static Frame sample_;
  static const ConsoleScreen* console_;
  static volatile std::sig_atomic_t wanted_;
  static volatile std::sig_atomic_t taken_;
  static int64_t armedAt_;  // the thread's running time at arming
  static int64_t runFor_;
  static int settings_;  // times the timer was set since arming
  static timer_t timer_;
  bool made_ = false;
  int signal_ = 0;
  struct sigaction previous_ {};
};

}  // namespace host::windowparts
