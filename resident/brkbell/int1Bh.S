// int1Bh: brkbell's Ctrl-Break handler, entered through int1Bh_hdr.  Its
// work (int1Bh_work) runs on the private stack: the timer vector put back,
// the beep and the date line, then the break passed on to the earlier
// handler.  Interrupts stay disabled throughout unless a DOS call enables
// them.

#include "kit/handler.inc"

        .code16
        .section .text.int1Bh,"ax"
        .globl int1Bh
        .type int1Bh, @function
int1Bh:
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK busy
        calll   int1Bh_work
        SWITCH_BACK
        HANDLER_RESTORE
        iret

// A second break while the first one is on the private stack (a DOS call of
// the date line enabled interrupts): it goes straight on to the earlier
// handler, from the stack it interrupted; the first break's beep and line
// go on undisturbed.
busy:
        HANDLER_RESTORE
        JUMP_TO_PREVIOUS int1Bh_hdr
        .size int1Bh, .-int1Bh

        .section .note.GNU-stack,"",@progbits
