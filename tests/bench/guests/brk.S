// BRK.COM: an INT 1Bh handler that counts Ctrl-Breaks and notes, at the
// first, what the BIOS left: the break flag (0040:0071) and the key
// buffer's first word.  Waits with HLT until one arrives, puts the vector
// back and exits with the flag as its code.
        .code16
        .text
        .globl _start
_start: jmp     main

        .org    0x10            // at 0110h, read by the tests:
flag:   .byte 0xEE              // 0110: the break flag in the handler
keys:   .byte 0xEE              // 0111: words in the key buffer there
word:   .word 0xEEEE            // 0112: the first of them
count:  .byte 0                 // 0114: Ctrl-Breaks seen
old:    .long 0

main:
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
        cmpb    $0, %cs:count
        jne     1f
        pushw   %ax
        pushw   %bx
        pushw   %es
        movw    $0x40, %ax
        movw    %ax, %es
        movb    %es:0x71, %al
        movb    %al, %cs:flag
        movw    %es:0x1A, %bx           // head
        movw    %es:0x1C, %ax           // tail
        subw    %bx, %ax
        shrw    $1, %ax
        movb    %al, %cs:keys
        movw    %es:(%bx), %ax
        movw    %ax, %cs:word
        popw    %es
        popw    %bx
        popw    %ax
1:      incb    %cs:count
        iretw
