// Must not build: pictures and recordings are written for any backend and know none of them.
#include "backends.h"
