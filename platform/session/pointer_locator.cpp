// The registered pointer locator of the run.
#include "pointer_locator.h"

namespace platform {

namespace {
PointerLocator pointerLocator = nullptr;
}  // namespace

void SetPointerLocator(PointerLocator locate) { pointerLocator = locate; }

bool internal::LocatePointer(int* x, int* y) { return pointerLocator != nullptr && pointerLocator(x, y); }

}  // namespace platform
