// void probe_int2dh(uint16_t ax), void probe_int1bh(uint16_t ax)
//
// Raise INT 2Dh or INT 1Bh with AX as given (in AX, -mregparm=3) and every
// other register, the upper halves included, set to a known pattern, so that
// a test stopped at probe_before and probe_after (probe1b_before and
// probe1b_after) can compare the registers around the call.  Everything is
// put back before they return.

#include "tests/resident/guests/register_pattern.inc"

        .code16

.macro PROBE name, n, before, after
        .section .text.\name,"ax"
        .globl \name, \before, \after
\name:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfw
        movl    $0xA1B20000, %ebx
        movw    %ax, %bx                // EAX's upper half is A1B2h
        movl    %ebx, %eax
        PATTERN_GENERAL
        movl    $PATTERN_EBP, %ebp
        PATTERN_SEGMENTS %es, %fs, %gs, %ds
        pushw   $0x08D5                 // OF, SF, ZF, PF and CF set; IF and DF clear
        popfw
\before:
        int     $\n
\after:
        popfw
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        retl
.endm

        PROBE   probe_int2dh, 0x2D, probe_before, probe_after
        PROBE   probe_int1bh, 0x1B, probe1b_before, probe1b_after

        .section .note.GNU-stack,"",@progbits
