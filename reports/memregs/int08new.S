// Int08new: memregs's timer handler, on INT 08h from the hook until the key.
//
// A quiet tick only counts the beeper down and goes straight on to
// Int08old.  A tick that changes the phase saves every register and works
// on the private stack (int08new_work): passes the tick on, then runs the
// beeper's step.  Interrupts stay disabled from entry to IRET.

#include "kit/handler.inc"
#include "kit/tick_beeper.inc"

        .code16
        .section .text.Int08new,"ax"
        .globl Int08new
        .type Int08new, @function
Int08new:
        TICK_BEEPER_QUIET_TICK Int08old
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK busy
        calll   int08new_work
        SWITCH_BACK
        HANDLER_RESTORE
        iret

// Entered again while the private stack is in use (a handler further down
// the chain enabled interrupts): the tick goes on down the chain from the
// interrupted stack and makes no beeper step.
busy:
        HANDLER_RESTORE
        ljmp    *%cs:Int08old
        .size Int08new, .-Int08new

        .section .note.GNU-stack,"",@progbits
