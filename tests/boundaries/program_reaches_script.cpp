// Must not build: a program sees the platform's public headers, not the script that drives a run.
#include "script.h"
