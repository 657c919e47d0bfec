// regsnap: for the time it runs, its own handler int23h on the DOS Ctrl-C
// interrupt.  It reports the largest free block of DOS memory and a
// snapshot of thirteen registers, raises INT 23h once itself (the handler
// prints the date and sounds 1600 Hz for a second), puts the previous
// INT 23h back and ends.  A Ctrl-C or Ctrl-Break that DOS meets meanwhile
// gives the date and the tone too, and the program goes on.
#include "reports/regsnap/regsnap.h"
#include "kit/machine/cpu.h"
#include "kit/resident/break/date_tone.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/transient/io/stdout.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 2048);
// int23h_work down to the DOS write of the date line and the time polled
// during the tone: 138 bytes at the deepest on the bench (the figures
// target, tests/figures); the rest is room for a DOS that saves more on the
// caller's stack, and for the interrupts it lets in meanwhile.
KIT_PRIVATE_STACK(1024);

extern "C" void int23h_work() {
    date a;
    date_and_tone<regsnap_date_tone>(&a, date_format);
}

extern "C" int main() {
    const farptr p = make_far(0, 4 * ctrl_c_vector);
    const farptr old_addr = far_read<uint32_t>(p);  // one 32-bit read
    arm_private_stack();
    {
        irq_off guard;  // the segment word first, then the offset
        far_write<uint16_t>(far_add(p, 2), cs_value());
        far_write<uint16_t>(p, (uint16_t)(uintptr_t)int23h);
    }
    const uint16_t mem = largest_free_block();
    clear_and_report(mem);
    // The report is out before the handler writes, also into a file.
    stdout_flush();
    asm volatile("int %0" ::"i"(ctrl_c_vector) : "memory");
    {
        irq_off guard;
        far_write<uint32_t>(p, old_addr);  // one 32-bit write
    }
    return 0;
}
