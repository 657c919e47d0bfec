// WAITSEC N: waits N seconds of DOS time, so that a dosbox command list can
// let a resident program run for a while.
#include "kit/resident/sound/clock.h"
#include "kit/transient/start/memory.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    cmdline args;
    const char *w = args.word();
    unsigned seconds = 0;
    while (w && *w >= '0' && *w <= '9') seconds = seconds * 10 + (unsigned)(*w++ - '0');
    sleep(seconds);
    return 0;
}
