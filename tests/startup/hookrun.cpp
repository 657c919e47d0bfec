// HOOKRUN: hooks INT 08h for its own run, the way a program with a timer
// handler does (registered with the way out first), sounds the speaker and
// prints a line per tick until it is stopped: a Ctrl-C ends it from inside
// one of those prints.  "HOOKRUN A" opens a file on drive A: first, where a
// critical error and DOS's "Abort" end it.
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/io/file.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/resident/sound/speaker.h"
#include "kit/machine/vectors.h"
#include "kit/transient/start/way_out.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr hookrun_prev;
extern volatile uint16_t hookrun_ticks;
void hookrun_tick();
}

extern "C" int main() {
    hookrun_prev = read_vector(0x08);
    if (!restore_at_exit(0x08, hookrun_prev)) return 1;
    cli();
    write_vector(0x08, code_address(hookrun_tick));
    sti();
    sound(1000);
    if (far_read<uint8_t>(make_far(_psp, 0x80)) != 0) fopen("A:\\X.TXT", "rb");
    for (uint16_t seen = 0;;) {
        if (hookrun_ticks == seen) continue;
        seen = hookrun_ticks;
        printf("tick %u\n", seen);
    }
}
