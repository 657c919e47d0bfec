#include "kit/resident/break/dos_busy.h"
#include "kit/machine/direct_calls.h"

extern "C" {
farptr dos_busy_flags;
}

void learn_dos_busy_flags() {
    uint16_t seg, off;
    direct_dos_indos_address(seg, off);
    // The critical-error flag is the byte below InDOS.
    dos_busy_flags = make_far(seg, (uint16_t)(off - 1));
}
