// SOAK: a foreground program that checks its own registers, flags, segment
// registers and stack words all the time (soak_loop.S), for a long run with
// the resident programs around it.
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 1024);

extern "C" [[noreturn]] void soak();

extern "C" int main() { soak(); }
