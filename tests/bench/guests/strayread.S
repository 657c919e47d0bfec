// STRAYRD.COM: gives back all but 4 KB of its memory, then has DOS read
// 16 bytes of DATA.BIN into the free memory above its block: a stray store
// made by DOS on the program's behalf.
        .code16
        .text
        .globl _start
_start:
        movb    $0x4A, %ah              // resize our block (ES = PSP) to 100h paragraphs
        movw    $0x100, %bx
        int     $0x21
        movw    $0x3D00, %ax            // open DATA.BIN for reading
        movw    $name, %dx
        int     $0x21
        movw    %ax, %bx
        movw    %cs, %ax
        addw    $0x200, %ax             // 2000h bytes past the PSP: beyond the block
        movw    %ax, %ds
        xorw    %dx, %dx
        movw    $16, %cx
        movb    $0x3F, %ah
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21

name:   .asciz  "DATA.BIN"
