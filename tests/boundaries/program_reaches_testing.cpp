// Must not build: the test machine's hooks are for tests and benchmarks, not for programs.
#include "testing.h"
