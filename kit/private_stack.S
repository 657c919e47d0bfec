// The private handler stack and the variables of the switch to it
// (kit/handler.inc has the switch sequences).

        .data
        .globl mysp2, myss, mysp, private_stack_busy
        .balign 4
mysp2:  .long   0               // interrupted ESP: the offset part of the lss operand
myss:   .word   0               // interrupted SS: its segment part
mysp:   .word   0               // top of the private stack, 0 until armed
private_stack_busy:
        .byte   0

        .section .private_stack,"aw",@nobits
        .globl private_stack, private_stack_top
        .balign 4
private_stack:
        .skip   512
private_stack_top:

        .section .note.GNU-stack,"",@progbits
