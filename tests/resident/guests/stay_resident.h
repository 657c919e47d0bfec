// What the test guests that stay resident on one vector, hooked directly,
// share: their whole installation.
#pragma once
#include "kit/machine/cpu.h"
#include "kit/machine/vectors.h"
#include "kit/transient/io/console.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"

// Puts `handler` on INT `vector`, with interrupts off while the vector is
// written (first keeping the vector found there in *prev, for a handler
// that passes on), prints "INT nnh at ssss:oooo", closes the standard
// handles and stays resident with everything up to the end of .bss.
[[noreturn]] inline void hook_and_stay(uint8_t vector, void (*handler)(), farptr *prev = nullptr) {
    if (prev) *prev = read_vector(vector);
    cli();
    write_vector(vector, code_address(handler));
    sti();
    printf("INT %.2Xh at %Fp\n", vector, code_address(handler));
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
