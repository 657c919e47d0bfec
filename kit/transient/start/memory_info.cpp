#include "kit/transient/start/dos.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/regs.h"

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

namespace {

// The PSP's word at 0002h: the segment just past the memory block DOS gave
// the program at load.  The start-up's resize leaves it as it was.
constexpr uint16_t psp_end_segment = 0x02;

}  // namespace

uint32_t farcoreleft() {
    uint32_t end = (uint32_t)far_read<uint16_t>(make_far(_psp, psp_end_segment)) << 4;
    uint32_t top = ((uint32_t)_psp << 4) + (uint32_t)(uintptr_t)__stack_top;  // nothing is ever allocated
    uint32_t free = end > top ? end - top : 0;
    if (free > 16) free -= 16;
    return free & ~(uint32_t)15;
}

uint32_t far_data::coreleft() { return farcoreleft(); }
