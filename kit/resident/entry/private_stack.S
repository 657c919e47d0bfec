// The variables of the switch to the private handler stack (kit/resident/entry/handler.inc
// has the switch sequences; KIT_PRIVATE_STACK in kit/resident/entry/private_stack.h places
// the stack itself), and the shared entry and exit of the handlers that
// move to it first (kit/resident/entry/stack_first.inc).

#include "kit/resident/entry/handler.inc"
#include "kit/resident/entry/stack_first.inc"

        .data
        .globl mysp2, myss, mysp, private_stack_busy
        .balign 4
mysp2:  .long   0               // interrupted ESP: the offset part of the lss operand
myss:   .word   0               // interrupted SS: its segment part
mysp:   .word   0               // top of the private stack, 0 until armed
private_stack_busy:
        .byte   0

// private_enter: called (callw) by a handler that has found the private
// stack free, with interrupts disabled and every register as the interrupt
// left it.  It takes its return address off the interrupted stack at once,
// so that the interrupted stack keeps nothing of ours, moves to the private
// stack, saves every register there and returns with DS = ES = SS = our
// segment, ESP's upper half zero and the direction flag clear: what
// compiled code needs.  The registers lie at SS:SP as a handler_frame
// without its INT frame (kit/resident/entry/frame.h).
        .section .bss.private_enter,"aw",@nobits
        .balign 2
private_enter_return:
        .skip   2               // where private_enter goes back to in its handler

        .code16
        .section .text.private_enter,"ax"
        .globl private_enter
        .type private_enter, @function
private_enter:
        popw    %cs:private_enter_return
        SWITCH_FIRST_TO_PRIVATE_STACK
        HANDLER_ENTRY
        PRIVATE_STACK_WORK_SETUP
        jmpw    *private_enter_return
        .size private_enter, .-private_enter

// private_leave: jumped to by the handler when its work is done, with the
// stack as private_enter left it: every register back, the interrupted
// stack back, the private stack free again, and the IRET.
        .section .text.private_leave,"ax"
        .globl private_leave
        .type private_leave, @function
private_leave:
        HANDLER_RESTORE
        SWITCH_BACK_FROM_PRIVATE_STACK
        iret
        .size private_leave, .-private_leave

        .section .note.GNU-stack,"",@progbits
