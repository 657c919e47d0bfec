// REGSPIN: spins for good with every register set to a pattern and
// interrupts enabled (regspin_loop.S), so that a bench test can see whether
// the handlers that ran in between left any register changed.
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 1024);

extern "C" [[noreturn]] void regspin();

extern "C" int main() { regspin(); }
