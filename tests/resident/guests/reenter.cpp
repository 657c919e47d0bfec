// REENTER: a test guest that stays resident on INT 08h, hooked directly, and
// can be armed to let one timer interrupt nest inside the handlers in front
// of it (reenter_handler.S).
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr reenter_prev;
void reenter_handler();
}

extern "C" int main() {
    reenter_prev = read_vector(0x08);
    cli();
    write_vector(0x08, code_address(reenter_handler));
    sti();
    printf("INT 08h at %Fp\n", code_address(reenter_handler));
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
