// Must not build: the polled mouse sees MouseHooks, not the other mouse unit.
#include "mouseevents.h"
