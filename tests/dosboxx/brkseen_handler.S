// BRKSEEN's handlers: INT 1Bh counts the Ctrl-Breaks the BIOS reports and
// returns at once, so that DOS never hears of them from there; INT 23h counts
// the breaks DOS acts on and returns, so that the program goes on.

        .code16
        .data
        .globl brkseen_count, brkseen_int23_count
brkseen_count:
        .byte   0
brkseen_int23_count:
        .byte   0

        .section .text.brkseen_handler,"ax"
        .globl brkseen_handler
brkseen_handler:
        incb    %cs:brkseen_count
        iret

        .section .text.brkseen_int23,"ax"
        .globl brkseen_int23
brkseen_int23:
        incb    %cs:brkseen_int23_count
        iret

        .section .note.GNU-stack,"",@progbits
