#include "kit/resident/break/dos_busy.h"
#include "kit/machine/direct_calls.h"

extern "C" {
farptr indos_flag;
}

void learn_dos_busy_flags() {
    uint16_t seg, off;
    direct_dos_indos_address(seg, off);
    indos_flag = make_far(seg, off);
}
