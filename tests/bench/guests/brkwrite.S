// BRKWRITE.COM: a resident INT 1Bh handler that writes "!" through DOS
// (function 40h to handle 1) at every Ctrl-Break and goes no further, as a
// hand-written break handler might: with the break flag set, that call
// meets the break, and DOS raises INT 23h from inside the keyboard
// interrupt, for whichever process is in front.
        .code16
        .text
        .globl _start
_start:
        movw    $0x251B, %ax
        movw    $handler, %dx
        int     $0x21
        movb    $0x09, %ah
        movw    $installed, %dx
        int     $0x21
        movw    $(end - _start + 0x100 + 15) / 16, %dx
        movw    $0x3100, %ax
        int     $0x21

handler:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        pushw   %cs
        popw    %ds
        movb    $0x40, %ah
        movw    $1, %bx
        movw    $1, %cx
        movw    $bang, %dx
        int     $0x21
        popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        iretw

bang:      .ascii "!"
installed: .ascii "installed\r\n$"
end:
