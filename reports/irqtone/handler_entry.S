// Handler: irqtone's INT 73h handler, for the request line 11 and for the
// INT 73h instruction alike.
//
// It saves every register, loads DS and ES from stSregs, runs its texts and
// tone on the private stack (handler_steps), and then, back on the
// interrupted stack with interrupts enabled, calls the previous handler as
// an interrupt would.  That handler acknowledges the interrupt controllers;
// Handler sends no end-of-interrupt of its own.
//
// An INT 73h that comes while an activation holds the private stack (the
// tone runs with interrupts enabled, and a handler of another interrupt
// may raise INT 73h then) goes straight on to the previous handler with
// every register as it came; the running activation is not disturbed.

#include "kit/handler.inc"

        SREGS_ES = 0
        SREGS_DS = 6

        .code16
        .section .text.Handler,"ax"
        .globl Handler
        .type Handler, @function
Handler:
        pushfw                          // the flags as entered, for the way straight on
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK nested
        movw    stSregs + SREGS_DS, %ds
        movw    stSregs + SREGS_ES, %es
        calll   handler_steps
        SWITCH_BACK
        sti
        pushfw
        lcallw  *%cs:Int73
        HANDLER_RESTORE
        popfw
        iret

nested:
        HANDLER_RESTORE
        popfw                           // the busy test changed the arithmetic flags
        ljmp    *%cs:Int73
        .size Handler, .-Handler

        .section .note.GNU-stack,"",@progbits
