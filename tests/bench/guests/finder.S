// FINDER.COM: asks INT 2Dh with AH = C7h whether the resident program is
// there; prints "found" or "absent" and exits with AL of the reply.
        .code16
        .text
        .globl _start
_start:
        movw    $0xC700, %ax
        int     $0x2D
        pushw   %ax
        movw    $absent, %dx
        cmpb    $0xFF, %al
        jne     say
        movw    $found, %dx
say:    movb    $0x09, %ah
        int     $0x21
        popw    %ax
        movb    $0x4C, %ah
        int     $0x21

found:  .ascii "found\r\n$"
absent: .ascii "absent\r\n$"
