// IDHOLD's INT 61h handler: straight on to the previous one.
#include "kit/resident/entry/handler.inc"

        .code16
        .section .text.int61h,"ax"
        .globl int61h
        .type int61h, @function
int61h:
        JUMP_TO_PREVIOUS int61h_hdr
        .size int61h, .-int61h

        .section .note.GNU-stack,"",@progbits
