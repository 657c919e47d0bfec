// An INT 24h handler for the test programs in front (NOTREADY, POPPREY):
// counts its calls, notes AX (the error's kind and drive) and DI (its
// code), and answers from `answers`, one a call, the last of the
// answer_count for every call after (AL: 0 ignore, 1 retry, 3 fail; Fail
// unless the program says otherwise).

        .code16
        .section .text.int24_handler,"ax"
        .globl int24_handler
int24_handler:
        pushw   %bx
        movzbw  %cs:int24_calls, %bx
        incb    %cs:int24_calls
        movw    %ax, %cs:int24_ax
        movw    %di, %cs:int24_di
        cmpb    %cs:answer_count, %bl
        jb      1f
        movzbw  %cs:answer_count, %bx
        decw    %bx
1:      movb    %cs:answers(%bx), %al
        popw    %bx
        iret

        .data
        .globl int24_calls, int24_ax, int24_di, answers, answer_count
answers:
        .byte   3, 3, 3, 3, 3, 3, 3, 3
answer_count:
        .byte   1
int24_calls:
        .byte   0
        .balign 2
int24_ax:
        .word   0
int24_di:
        .word   0

        .section .note.GNU-stack,"",@progbits
