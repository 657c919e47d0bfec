// RTCFAIL: a test guest that stays resident on INT 1Ah, hooked directly, and
// makes function 04h (the real-time clock's date) fail with the carry set,
// as on a machine whose clock has stopped; every other function goes on to
// the BIOS (rtcfail_handler.S).
#include "kit/console.h"
#include "kit/cpu.h"
#include "kit/dos.h"
#include "kit/memory.h"
#include "kit/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr rtcfail_prev;
void rtcfail_handler();
}

extern "C" int main() {
    rtcfail_prev = read_vector(0x1A);
    cli();
    write_vector(0x1A, code_address(rtcfail_handler));
    sti();
    printf("INT 1Ah at %Fp\n", code_address(rtcfail_handler));
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
