// int08h: tickhorn's timer handler, entered through int08h_hdr on every tick.
// A quiet tick only counts down and goes straight on to the previous
// handler.  A tick that switches the speaker works on the private stack:
// passes the tick on, then runs one step of the tick beeper (int08h_work).
// Interrupts stay disabled from entry to IRET; the previous handler's IRET
// gives back the flags pushed for it.

#include "kit/handler.inc"
#include "kit/tick_beeper.inc"

        .code16
        .section .text.int08h,"ax"
        .globl int08h
        .type int08h, @function
int08h:
        TICK_BEEPER_QUIET_TICK int08h_hdr+RES_HDR_PREV_OFFSET
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK busy
        calll   int08h_work
        SWITCH_BACK
        HANDLER_RESTORE
        iret

// Entered again while the private stack is in use (only possible if a handler
// further down the chain enabled interrupts): the tick still goes on down
// the chain, from the interrupted stack, but this tick makes no beeper step.
busy:
        HANDLER_RESTORE
        JUMP_TO_PREVIOUS int08h_hdr
        .size int08h, .-int08h

        .section .note.GNU-stack,"",@progbits
