// BRK.COM: an INT 1Bh handler that counts Ctrl-Breaks.  Waits with HLT until
// one arrives, puts the vector back and exits with the BIOS break flag
// (0040:0071) as its code.
        .code16
        .text
        .globl _start
_start:
        movw    $0x351B, %ax
        int     $0x21
        movw    %bx, old
        movw    %es, old+2
        movw    $0x251B, %ax
        movw    $handler, %dx
        int     $0x21
wait:   sti
        hlt
        cmpb    $0, count
        je      wait
        pushw   %ds
        ldsw    old, %dx
        movw    $0x251B, %ax
        int     $0x21
        popw    %ds
        movw    $0x40, %ax
        movw    %ax, %es
        movb    %es:0x71, %al
        movb    $0x4C, %ah
        int     $0x21

handler:
        incb    %cs:count
        iretw

old:    .long 0
count:  .byte 0
