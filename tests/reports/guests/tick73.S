// The INT 08h handler of TICK73.  Once armed (a test writes 1 into
// tick73_armed), its next activation raises INT 73h from inside the timer
// interrupt, with every register as the tick found it, and sets
// tick73_armed to 2 once that INT 73h has come back; then it passes the
// tick on.  Every other activation passes the tick straight on.

        .code16
        .data
        .globl tick73_armed, tick73_prev
tick73_armed:
        .byte   0
        .balign 2
tick73_prev:
        .long   0

        .section .text.tick73_handler,"ax"
        .globl tick73_handler, tick73_raise
tick73_handler:
        cmpb    $1, %cs:tick73_armed
        jne     pass_on
        movb    $3, %cs:tick73_armed    // raising
tick73_raise:
        int     $0x73
        movb    $2, %cs:tick73_armed    // back
pass_on:
        ljmp    *%cs:tick73_prev

        .section .note.GNU-stack,"",@progbits
