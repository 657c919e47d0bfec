// HOOKRUN's timer handler: counts the tick and goes on to the previous one.
        .code16
        .data
        .globl hookrun_prev, hookrun_ticks
        .balign 4
hookrun_prev:
        .long   0
hookrun_ticks:
        .word   0

        .section .text.hookrun_tick,"ax"
        .globl hookrun_tick
hookrun_tick:
        incw    %cs:hookrun_ticks
        ljmp    *%cs:hookrun_prev

        .section .note.GNU-stack,"",@progbits
