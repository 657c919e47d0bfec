// CRITWAIT: opens a file on drive A:, which has no diskette, with an INT 24h
// handler of its own (critwait_handler.S) that waits, interrupts enabled,
// until the BIOS has counted ten more ticks and then fails the call: the
// way a handler that asks the user would wait.  Meanwhile DOS's
// critical-error flag is set.  Prints nothing; DOS puts INT 24h back at the
// end.
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/regs.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" void critwait_handler();

extern "C" int main() {
    cli();
    write_vector(0x24, code_address(critwait_handler));
    sti();
    static const char name[] = "A:\\DATA.TXT";
    regs r = regs_for_call();
    r.ax = 0x3D00;
    r.dx = (uint16_t)(uintptr_t)name;
    dos_call(r);
    return r.carry() ? 0 : 1;
}
