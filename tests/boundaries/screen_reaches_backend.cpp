// Must not build: the screen library sees only the platform's public headers, not the backend
// interface.
#include "host.h"
