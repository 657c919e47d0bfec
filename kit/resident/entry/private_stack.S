// The variables of the switch to the private handler stack (kit/resident/entry/handler.inc
// has the switch sequences; KIT_PRIVATE_STACK in kit/resident/entry/private_stack.h places
// the stack itself).

        .data
        .globl mysp2, myss, mysp, private_stack_busy
        .balign 4
mysp2:  .long   0               // interrupted ESP: the offset part of the lss operand
myss:   .word   0               // interrupted SS: its segment part
mysp:   .word   0               // top of the private stack, 0 until armed
private_stack_busy:
        .byte   0

        .section .note.GNU-stack,"",@progbits
