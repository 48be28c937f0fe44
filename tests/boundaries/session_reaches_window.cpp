// Must not build: the run's options, script and figures know no backend.
#include "window_backend.h"
