// Must not build: the emulated machine knows no host library; SDL is the window backend's alone.
#include <SDL.h>
