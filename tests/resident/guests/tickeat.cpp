// TICKEAT: a test guest that stays resident on INT 08h, hooked directly, and
// swallows every tick: it acknowledges the interrupt controller and returns,
// so the BIOS tick count, and with it the DOS time, stands still.
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" void tickeat_handler();  // tickeat_handler.S

extern "C" int main() {
    cli();
    write_vector(0x08, code_address(tickeat_handler));
    sti();
    printf("INT 08h at %Fp\n", code_address(tickeat_handler));
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
