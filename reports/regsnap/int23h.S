// int23h: regsnap's Ctrl-C handler on INT 23h while main runs, raised by
// DOS on a Ctrl-C or Ctrl-Break it meets inside a call, and once by main
// itself.  It saves every register and prints the date line and sounds the
// tone on the private stack (int23h_work).  The IRET lets the program go
// on: DOS resumes the call it was in.
//
// Entered again while that work runs (a Ctrl-C that DOS sees while the
// handler prints), it returns at once: Ctrl-C held down would otherwise
// nest handlers without bound.

#include "kit/handler.inc"

        .code16
        .section .text.int23h,"ax"
        .globl int23h
        .type int23h, @function
int23h:
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK again
        calll   int23h_work
        SWITCH_BACK
        HANDLER_RESTORE
        iret

again:
        HANDLER_RESTORE
        iret
        .size int23h, .-int23h

        .section .note.GNU-stack,"",@progbits
