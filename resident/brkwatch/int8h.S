// int8h: brkwatch's timer handler, written straight into the INT 08h vector
// (no hook header) while brkwatch is Armed.  On every tick it writes the far
// addresses of its two hook headers into the INT 2Dh and INT 1Bh slots
// again, so that brkwatch stays first in both chains; then the tick goes on
// to prev8 (kit/resident/entry/timer_entry.inc).
//
// The first break disarms it for good: int23h_work points int8h_way at
// int8h_pass, so that a program which saved the INT 08h vector while
// brkwatch was Armed and puts it back at its end only puts back a handler
// that passes the tick on.

#include "kit/resident/entry/timer_entry.inc"

        TIMER_PASS_THROUGH int8h, prev8, 0x2D, myaddr2d, 0x1B, myaddr23

        .section .note.GNU-stack,"",@progbits
