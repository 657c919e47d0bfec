#include "kit/dos.h"
#include "kit/cpu.h"
#include "kit/memory.h"
#include "kit/regs.h"

uint16_t biosmemory() {
    regs r = regs_for_call();
    intcall_12(&r);
    return r.ax;
}

uint16_t coreleft() {
    uint32_t sp = stack_pointer();
    uint32_t heap_top = (uint32_t)(uintptr_t)__heap_start;  // nothing is ever allocated
    int32_t free = (int32_t)sp - (int32_t)heap_top - 544;
    if (free < 0) free = 0;
    return (uint16_t)(free & ~15);
}

uint32_t farcoreleft() {
    // The block as it is now: the start-up shrank it, and PSP:0002 still
    // names its end as it was at load.  Its memory control block, the
    // paragraph below the PSP, holds the size in paragraphs at offset 3.
    uint16_t paragraphs = far_read<uint16_t>(make_far((uint16_t)(_psp - 1), 3));
    uint32_t end = ((uint32_t)_psp + paragraphs) << 4;
    uint32_t top = ((uint32_t)_psp << 4) + (uint32_t)(uintptr_t)__stack_top;
    uint32_t free = end > top ? end - top : 0;
    if (free > 16) free -= 16;
    return free & ~(uint32_t)15;
}
