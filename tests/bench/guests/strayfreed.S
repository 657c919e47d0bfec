// STRAYFRE.COM: gives its whole block back to DOS (function 49h, ES = PSP)
// and runs on in it, then writes one byte into that block, which is free
// memory now: the stray write of code that DOS has taken the memory of.
        .code16
        .text
        .globl _start
_start:
        movb    $0x49, %ah
        int     $0x21
        movb    $1, %cs:0x200
        movw    $0x4C00, %ax
        int     $0x21
