// presenting.cpp - the window's presents: when, and from which screen.
#include "presenting.h"

#include <cstring>
#include <utility>

#include "hotkeys.h"
#include "pc.h"
#include "poll_policy.h"
#include "recorder.h"
#include "window_state.h"

namespace host::windowparts {
namespace {

// A busy program loses at most this share of its time to presenting: where a present is dear
// (a software renderer) a program stepping flat out is shown less often than the display's rate.
constexpr double kPresentShare = 0.01;

// Shows the screen given if it differs from the one shown (or the window must be drawn anyway);
// `afterKey`: the screen after a key. True when it was handed to the presenter.
bool PresentFrame(WindowHost& w, const uint8_t* picture, const uint8_t* registers, bool graphics, uint64_t now,
                  bool afterKey) {
  Showing& showing = w.showing;
  showing.lastPresent = now;
  const bool modeChanged = graphics != showing.shown.graphics;
  const bool registersChanged =
      graphics && std::memcmp(showing.shown.registers, registers, sizeof showing.shown.registers) != 0;
  auto [first, last] = graphics ? ChangedRows(picture, showing.shown.picture) : std::pair<int, int>{0, -1};
  const bool consoleChanged = showing.shown.console.version != w.console.version;
  const bool changed = modeChanged || registersChanged || consoleChanged || first <= last;
  if (!changed && !showing.mustPresent) return false;
  if (changed) {
    showing.shown.TakeFrom(picture, registers, graphics, w.console);
    w.idle.Activity(now);
    // A recording takes what the window shows, as it shows it.
    if (recorder::Show(now, now, picture, registers, afterKey) != recorder::Change::kNone) UpdateTitle(w);
  }
  if (showing.shown.help.version != w.help.screen.version) showing.shown.help = w.help.screen;
  const bool whole = modeChanged || consoleChanged || showing.mustPresent;
  if (whole) {
    first = 0;
    last = pc::kScreenHeight - 1;
  }
  w.presenter.Present(showing.shown, first, last, registersChanged, whole);
  ++showing.presentCount;
  showing.mustPresent = false;
  const uint64_t end = Now();
  showing.presentCost = end - now;
  showing.busyPresentAt =
      end + static_cast<uint64_t>(static_cast<double>(showing.presentCost) * (1.0 / kPresentShare - 1.0));
  return true;
}

}  // namespace

bool ScreenChanged(const WindowHost& w) { return !w.showing.shown.SameAsMachine(w.console); }

void PresentIfChanged(WindowHost& w, uint64_t now) {
  const ScreenToShow screen = TakeScreenToShow();
  if (!PresentFrame(w, screen.picture, screen.registers, screen.graphics, now, screen.afterKey) || !screen.afterKey) {
    return;
  }
  // Its display frame begins once it is in the window: the next present is due a frame later
  // (the drawing thread would fold a frame handed over before it took this one into it).
  w.presenter.Flush();
  w.showing.lastPresent = Now();
}

bool PresentDue(const WindowHost& w, uint64_t now, bool waiting) {
  const Showing& showing = w.showing;
  return showing.mustPresent ||
         (now >= showing.lastPresent + w.timing.presentInterval && (waiting || now >= showing.busyPresentAt));
}

bool StepPresentDue(const WindowHost& w, uint64_t now, bool paced) {
  if (!w.pacer.Limited() || !w.steps.Stepping(now, w.timing.steppingWithin)) return PresentDue(w, now, paced);
  return w.showing.mustPresent || w.showing.steps.Due(w.pacer.Slot(), w.timing.presentInterval);
}

void PresentStep(WindowHost& w, uint64_t now) {
  PresentIfChanged(w, now);
  w.showing.steps.Shown(w.pacer.Slot());
}

}  // namespace host::windowparts
