// Must not build: the screen library's own state is for the library and its tests, not for
// programs.
#include "vgascreen_internal.h"
