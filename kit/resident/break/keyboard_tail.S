// int09h: the keyboard interrupt's tail, entered through int09h_hdr
// (kit/resident/break/keyboard_tail.h).  The interrupt goes on to the
// previous handler first, as an interrupt would call it; when that has
// returned, the BIOS has acknowledged the controller, and text a break
// handler kept is written on the private stack.  Every register and flag
// comes back as the interrupt left it.

#include "kit/resident/entry/handler.inc"

        .code16
        .section .text.int09h,"ax"
        .globl int09h
        .type int09h, @function
int09h:
        pushfw
        lcallw  *%cs:int09h_hdr+RES_HDR_PREV_OFFSET
        cmpw    $0, %cs:kept_length
        je      1f
        cmpb    $0, %cs:private_stack_busy
        jne     1f
        callw   private_enter
        calll   keyboard_tail_work
        jmp     private_leave
1:      iret                            // the flags from the INT frame
        .size int09h, .-int09h

        .section .note.GNU-stack,"",@progbits
