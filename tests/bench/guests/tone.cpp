// TONE.COM: a 1000 Hz tone for 200 ms, timed by the kit's delay(), which
// follows timer channel 0 through the latch command with interrupts off.
#include "kit/resident/sound/clock.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/sound/speaker.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    sound(1000);
    delay(200);
    nosound();
    return 0;
}
