// regsnap: for the time it runs, its own handler int23h on the DOS Ctrl-C
// interrupt.  It reports the largest free block of DOS memory and a
// snapshot of thirteen registers, raises INT 23h once itself (the handler
// prints the date and sounds 1600 Hz for a second), puts the previous
// INT 23h back and ends.  A Ctrl-C or Ctrl-Break that DOS meets meanwhile
// gives the date and the tone too, and the program goes on.
//
// main is compiled with a frame pointer (CMakeLists.txt): the BP of the
// report is main's own, pointing at the frame pointer main was called with,
// just above its saved registers and locals.  The handler's half lies in
// int23h_work.cpp, compiled without one like the rest.
#include "reports/regsnap/regsnap.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/transient/io/stdout.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 2048);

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
