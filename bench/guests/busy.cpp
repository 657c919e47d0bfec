// BUSY.COM: the benchmark's busy case: 20 seconds in the kit's delay(),
// which polls timer channel 0 with interrupts disabled around each reading.
#include "kit/resident/sound/clock.h"
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    delay(20000);
    return 0;
}
