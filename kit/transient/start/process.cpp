#include "kit/transient/start/dos.h"
#include "kit/machine/regs.h"
#include "kit/transient/io/stdout.h"
#include "kit/transient/start/way_out.h"

void keep(uint8_t status, uint16_t paragraphs) {
    stdout_flush();
    // Staying resident is not an end of the program: its run vectors go back
    // now, and DOS is given the original terminate address again.
    way_out_now();
    regs r = regs_for_call();
    r.ah = 0x31;
    r.al = status;
    r.dx = paragraphs;
    dos_call(r);
    __builtin_unreachable();
}

void close_standard_handles() {
    stdout_flush();
    for (uint16_t handle = 0; handle < 5; ++handle) dos_close(handle);
}
