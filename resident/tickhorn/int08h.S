// int08h: tickhorn's timer handler, entered through int08h_hdr on every tick:
// the tick beeper's handler (kit/resident/entry/timer_entry.inc), passing each tick on to
// the handler that int08h_hdr names.

#include "kit/resident/entry/timer_entry.inc"

        TIMER_BEEPER int08h, int08h_hdr+RES_HDR_PREV_OFFSET

        .section .note.GNU-stack,"",@progbits
