#include "kit/transient/start/dos.h"
#include "kit/machine/regs.h"

farptr getvect(uint8_t n) {
    regs r = regs_for_call();
    r.ah = 0x35;
    r.al = n;
    dos_call(r);
    return make_far(r.es, r.bx);
}

void setvect(uint8_t n, farptr handler) {
    regs r = regs_for_call();
    r.ah = 0x25;
    r.al = n;
    r.ds = far_seg(handler);
    r.dx = far_off(handler);
    dos_call(r);
}
