// CTRLC.COM: an INT 23h handler that counts and returns with IRET, then one
// key read through DOS function 08h, which checks for Ctrl-C.  Prints the
// key and the handler's count as a digit, and exits with the key as code.
        .code16
        .text
        .globl _start
_start:
        movw    $0x2523, %ax
        movw    $handler, %dx
        int     $0x21
        movb    $0x08, %ah
        int     $0x21
        movb    %al, key
        movb    %al, %dl
        movb    $0x02, %ah
        int     $0x21
        movb    count, %dl
        addb    $'0', %dl
        movb    $0x02, %ah
        int     $0x21
        movb    key, %al
        movb    $0x4C, %ah
        int     $0x21

handler:
        incb    %cs:count
        iretw

count:  .byte 0
key:    .byte 0
