// STRAY.COM: gives back all but 4 KB of its memory, writes the vector
// table, the BIOS data area and the screen (all allowed), then one byte into
// the free memory above its block: the stray write.
        .code16
        .text
        .globl _start
_start:
        movb    $0x4A, %ah              // resize our block (ES = PSP) to 100h paragraphs
        movw    $0x100, %bx
        int     $0x21
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %es:0x200, %ax          // INT 80h's vector slot, read and written back
        movw    %ax, %es:0x200
        movw    $0x40, %ax
        movw    %ax, %es
        incb    %es:0x70                // a byte of the BIOS data area (then undone)
        decb    %es:0x70
        movw    $0xB800, %ax
        movw    %ax, %es
        movb    $'S', %es:0
        movw    %cs, %ax
        addw    $0x200, %ax             // 2000h bytes past the PSP: beyond the block
        movw    %ax, %es
        movb    $1, %es:0
        movw    $0x4C00, %ax
        int     $0x21
