// Int08new: memregs's timer handler, on INT 08h from the hook until the key:
// the tick beeper's handler (kit/resident/entry/timer_entry.inc), passing each tick on to
// Int08old.

#include "kit/resident/entry/timer_entry.inc"

        TIMER_BEEPER Int08new, Int08old

        .section .note.GNU-stack,"",@progbits
