// TICK73: a test guest that stays resident on INT 08h, hooked directly, and
// can be armed to raise INT 73h from inside one timer interrupt
// (tick73.S).
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr tick73_prev;
void tick73_handler();
}

extern "C" int main() {
    tick73_prev = read_vector(0x08);
    cli();
    write_vector(0x08, code_address(tick73_handler));
    sti();
    printf("INT 08h at %Fp\n", code_address(tick73_handler));
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
