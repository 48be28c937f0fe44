// The window presented on demand, for the window benchmark.
#include "presenting.h"
#include "testing.h"
#include "window_backend.h"
#include "window_state.h"

namespace host {

void PresentWindowNow() {
  windowparts::WindowHost* w = OpenWindow();
  if (w == nullptr) return;
  windowparts::PresentIfChanged(*w, windowparts::Now());
  w->presenter.Flush();
}

double WindowPresentCount() {
  const windowparts::WindowHost* w = OpenWindow();
  return w != nullptr ? static_cast<double>(w->showing.presentCount) : 0.0;
}

}  // namespace host
