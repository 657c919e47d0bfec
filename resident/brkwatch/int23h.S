// int23h: brkwatch's Ctrl-Break handler on INT 1Bh, entered through
// int23h_hdr.  Its work (int23h_work) runs on the private stack: the timer
// vector put back, which disarms int8h, then the tone and the date line.
// The break is not passed on.

#include "kit/handler.inc"

        .code16
        .section .text.int23h,"ax"
        .globl int23h
        .type int23h, @function
int23h:
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK busy
        calll   int23h_work
        SWITCH_BACK
busy:
        // A second break while the first is on the private stack (its wait
        // polls DOS, which may enable interrupts) is ignored: the first
        // break's tone and line go on undisturbed.
        HANDLER_RESTORE
        iret
        .size int23h, .-int23h

        .section .note.GNU-stack,"",@progbits
