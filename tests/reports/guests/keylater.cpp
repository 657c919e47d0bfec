// KEYLATER: a test guest that stays resident on INT 08h, hooked directly,
// and after the number of ticks given on its command line (decimal) puts
// the key "x" into the BIOS keyboard buffer, once (keylater.S).  So a
// program started after it that waits for a key from the console gets one
// then, as if typed.
#include "cmdline.h"
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr keylater_prev;
extern uint16_t keylater_ticks;
void keylater_handler();
}

extern "C" int main() {
    cmdline args;
    const char *w = args.word();
    unsigned ticks = 0;
    for (; w && *w >= '0' && *w <= '9'; ++w) ticks = ticks * 10 + (unsigned)(*w - '0');
    if (ticks == 0) {
        printf("usage: KEYLATER ticks\n");
        return 1;
    }
    keylater_ticks = (uint16_t)ticks;
    keylater_prev = read_vector(0x08);
    cli();
    write_vector(0x08, code_address(keylater_handler));
    sti();
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
