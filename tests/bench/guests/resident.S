// RESIDENT.COM: a minimal resident program.  Answers INT 2Dh with AH = C7h
// by AL = FFh and DX:DI pointing at its signature, passes every other call
// on by a far jump, and stays resident with its PSP and code only.
        .code16
        .text
        .globl _start
_start:
        movw    $0x352D, %ax
        int     $0x21
        movw    %bx, old
        movw    %es, old+2
        movw    $0x252D, %ax
        movw    $handler, %dx
        int     $0x21
        movb    $0x09, %ah
        movw    $installed, %dx
        int     $0x21
        movw    $(end - _start + 0x100 + 15) / 16, %dx
        movw    $0x3100, %ax
        int     $0x21

handler:
        cmpb    $0xC7, %ah
        jne     pass
        movb    $0xFF, %al
        movw    %cs, %dx
        movw    $signature, %di
        iretw
pass:   ljmpw   *%cs:old

old:       .long 0
signature: .asciz "BENCHRES"
installed: .ascii "resident\r\n$"
end:
