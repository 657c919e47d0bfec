// ENDS.COM: ends in the way its command tail's first letter names, with a
// terminate routine of its own.  At start it puts its own routine at
// PSP:000Ah (keeping the address DOS put there), points the INT 22h vector
// itself at 0000:0000 (DOS must go by the PSP), hooks INT 24h with a handler
// that answers "Abort" and, unless the letter is C, INT 23h with one that
// returns through RETF with the carry set.  The routine notes SS:SP and that
// it ran, then jumps on to the kept address.
//   4  function 4Ch, code 7        2  INT 20h          0  function 00h
//   K  function 31h, code 7        C  Ctrl-C at function 08h, DOS's own INT 23h
//   R  Ctrl-C at function 08h, the RETF handler        A  an open on drive A:
        .code16
        .text
        .globl _start
_start: jmp     main

        .org    0x10            // at 0110h, read by the tests:
ran:      .byte 0               // 0110: times the terminate routine ran
seen_ss:  .word 0               // 0111: SS and SP on entry to it
seen_sp:  .word 0               // 0113
kept:     .long 0               // 0115: PSP:000Ah as DOS set it
mode:     .byte 0
name:     .asciz "A:\\X"

main:
        movb    0x82, %al
        movb    %al, mode
        movw    0x0A, %ax
        movw    %ax, kept
        movw    0x0C, %ax
        movw    %ax, kept+2
        movw    $cleanup, 0x0A
        movw    %cs, 0x0C

        pushw   %ds
        xorw    %dx, %dx
        movw    %dx, %ds
        movw    $0x2522, %ax
        int     $0x21
        popw    %ds
        movw    $0x2524, %ax
        movw    $abort24, %dx
        int     $0x21
        cmpb    $'C', mode
        je      1f
        movw    $0x2523, %ax
        movw    $end23, %dx
        int     $0x21
1:
        movb    mode, %al
        cmpb    $'4', %al
        jne     1f
        movw    $0x4C07, %ax
        int     $0x21
1:      cmpb    $'2', %al
        jne     1f
        int     $0x20
1:      cmpb    $'0', %al
        jne     1f
        movb    $0x00, %ah
        int     $0x21
1:      cmpb    $'K', %al
        jne     1f
        movw    $0x3107, %ax
        movw    $0x30, %dx
        int     $0x21
1:      cmpb    $'A', %al
        jne     1f
        movw    $0x3D00, %ax
        movw    $name, %dx
        int     $0x21
        movw    $0x4C02, %ax            // not reached: the open ends the program
        int     $0x21
1:      movb    $0x08, %ah              // C and R: a Ctrl-C ends the program here
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

cleanup:
        movw    %ss, %cs:seen_ss
        movw    %sp, %cs:seen_sp
        incb    %cs:ran
        ljmpw   *%cs:kept

end23:  stc
        lretw

abort24:
        movb    $2, %al
        iretw
