// Must not build: the emulated machine knows nothing of the files its screen is written to.
#include "recorder.h"
