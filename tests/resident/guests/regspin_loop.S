// void regspin(void): sets every register, the upper halves and FS and GS
// included, to a pattern, enables interrupts and spins at regspin_loop for
// good.  A bench test compares the registers there before and after timer
// ticks ran the resident handlers in between.

#include "tests/resident/guests/register_pattern.inc"

        .code16
        .section .text.regspin,"ax"
        .globl regspin, regspin_loop
regspin:
        cli
        movl    $PATTERN_EAX, %eax
        PATTERN_GENERAL
        movl    $PATTERN_EBP, %ebp
        andl    $0xFFFF, %esp
        orl     $PATTERN_ESP_HIGH, %esp
        PATTERN_SEGMENTS %ds, %es, %fs, %gs
        pushw   $0x0AD5                 // OF, DF, SF, ZF, AF, PF and CF set
        popfw
        sti
regspin_loop:
        jmp     regspin_loop

        .section .note.GNU-stack,"",@progbits
