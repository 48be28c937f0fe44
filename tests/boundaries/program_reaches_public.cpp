// Must build: what a program may include, through the same links the programs have.
#include "figures.h"
#include "mousepoll.h"
#include "pc.h"
#include "runtime.h"
#include "start.h"
#include "vgascreen.h"
