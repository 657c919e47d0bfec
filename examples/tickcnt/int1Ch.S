// int1Ch: TICKCNT's tick handler, entered through int1Ch_hdr on every timer
// tick (the BIOS raises INT 1Ch from INT 08h).  Its work runs on the private
// stack; then the tick goes on to the handler that had INT 1Ch before, whose
// IRET returns to the interrupted program.

#include "kit/resident/entry/handler.inc"

        .code16
        .section .text.int1Ch,"ax"
        .globl int1Ch
        .type int1Ch, @function
int1Ch:
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK busy
        calll   int1Ch_work
        SWITCH_BACK
// Also entered while the work is on the private stack (a tick that came
// while the unload's line went through DOS): that tick is not counted.
busy:
        HANDLER_RESTORE
        JUMP_TO_PREVIOUS int1Ch_hdr
        .size int1Ch, .-int1Ch

        .section .note.GNU-stack,"",@progbits
