// BRKCOUNT: a test guest that stays resident on INT 1Bh, hooked directly, and
// counts every break that reaches it before passing it on
// (brkcount_handler.S).  A test reads the count at break_count.
#include "kit/console.h"
#include "kit/cpu.h"
#include "kit/dos.h"
#include "kit/memory.h"
#include "kit/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr brkcount_prev;
void brkcount_handler();
}

extern "C" int main() {
    brkcount_prev = read_vector(0x1B);
    cli();
    write_vector(0x1B, code_address(brkcount_handler));
    sti();
    printf("INT 1Bh at %Fp\n", code_address(brkcount_handler));
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
