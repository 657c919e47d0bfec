// INDOS.COM: the InDOS flag as interrupt handlers see it.  A user tick
// handler (INT 1Ch) notes the highest InDOS value it sees, first while the
// program spins outside DOS for three ticks, then while it waits in DOS
// function FUNCTION for a key.  An INT 1Bh handler notes InDOS at each
// Ctrl-Break and does not pass the break on.  Exits with the key read.
        .code16
        .text
        .globl _start
_start: jmp     main

        .org    0x10            // at 0110h, read by the tests:
outside:  .byte 0               // 0110: highest InDOS seen by a tick outside DOS
inside:   .byte 0               // 0111: highest InDOS seen by a tick during the call
at_break: .byte 0xFF            // 0112: InDOS in the INT 1Bh handler
breaks:   .byte 0               // 0113: Ctrl-Breaks seen
after:    .byte 0xFF            // 0114: InDOS read by the program after the call
phase:    .byte 0               // 0 outside, 1 in the call, 2 done
key:      .byte 0
indos:    .long 0
old1c:    .long 0
old1b:    .long 0

main:
        movb    $0x34, %ah
        int     $0x21
        movw    %bx, indos
        movw    %es, indos+2
        movw    $0x351C, %ax
        int     $0x21
        movw    %bx, old1c
        movw    %es, old1c+2
        movw    $0x351B, %ax
        int     $0x21
        movw    %bx, old1b
        movw    %es, old1b+2
        movw    $0x251C, %ax
        movw    $tick, %dx
        int     $0x21
        movw    $0x251B, %ax
        movw    $brk, %dx
        int     $0x21

        movw    $0x40, %ax              // three ticks outside DOS
        movw    %ax, %es
        movw    %es:0x6C, %bx
        addw    $3, %bx
spin:   movw    %es:0x6C, %ax
        cmpw    %ax, %bx
        jne     spin

        movb    $1, phase
        movb    $FUNCTION, %ah
        int     $0x21
        movb    $2, phase
        movb    %al, key
        lesw    indos, %bx
        movb    %es:(%bx), %al
        movb    %al, after

        pushw   %ds
        ldsw    old1c, %dx
        movw    $0x251C, %ax
        int     $0x21
        popw    %ds
        pushw   %ds
        ldsw    old1b, %dx
        movw    $0x251B, %ax
        int     $0x21
        popw    %ds
        movb    key, %al
        movb    $0x4C, %ah
        int     $0x21

tick:   pushw   %ax
        pushw   %bx
        pushw   %ds
        pushw   %es
        pushw   %cs
        popw    %ds
        lesw    indos, %bx
        movb    %es:(%bx), %al
        movw    $outside, %bx
        cmpb    $0, phase
        je      1f
        movw    $inside, %bx
        cmpb    $1, phase
        jne     2f
1:      cmpb    (%bx), %al
        jbe     2f
        movb    %al, (%bx)
2:      popw    %es
        popw    %ds
        popw    %bx
        popw    %ax
        ljmpw   *%cs:old1c

brk:    pushw   %ax
        pushw   %bx
        pushw   %es
        lesw    %cs:indos, %bx
        movb    %es:(%bx), %al
        movb    %al, %cs:at_break
        incb    %cs:breaks
        popw    %es
        popw    %bx
        popw    %ax
        iretw
