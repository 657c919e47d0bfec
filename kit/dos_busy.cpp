#include "kit/dos_busy.h"
#include "kit/regs.h"

extern "C" {
farptr indos_flag;
}

void learn_dos_busy_flags() {
    regs r = regs_for_call();
    r.ah = 0x34;
    dos_call(r);
    indos_flag = make_far(r.es, r.bx);
}
