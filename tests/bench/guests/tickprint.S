// TICKPRT.COM: a timer handler that calls DOS while the program waits in
// DOS function 07h.  On its third tick the handler (after passing the tick
// on) reads the InDOS flag and prints "T" through function 02h.  The program
// then prints the key it read and exits with the InDOS value the handler saw.
// With RESIDENT defined (TICKRES.COM) the program stays resident at once
// instead, and the handler prints at the shell's prompt.
        .code16
        .text
        .globl _start
_start:
        movw    $0x3508, %ax
        int     $0x21
        movw    %bx, old
        movw    %es, old+2
        movw    $0x2508, %ax
        movw    $tick, %dx
        int     $0x21
#ifdef RESIDENT
        movw    $(end - _start + 0x100 + 15) / 16, %dx
        movw    $0x3100, %ax
        int     $0x21
#endif
        movb    $0x07, %ah
        int     $0x21
        movb    %al, key
        pushw   %ds
        ldsw    old, %dx
        movw    $0x2508, %ax
        int     $0x21
        popw    %ds
        movb    key, %dl
        movb    $0x02, %ah
        int     $0x21
        movb    seen_indos, %al
        movb    $0x4C, %ah
        int     $0x21

tick:   pushfw
        lcallw  *%cs:old
        incb    %cs:count
        cmpb    $3, %cs:count
        jne     done
        pushw   %ax
        pushw   %bx
        pushw   %dx
        pushw   %es
        movb    $0x34, %ah
        int     $0x21
        movb    %es:(%bx), %al
        movb    %al, %cs:seen_indos
        movb    $'T', %dl
        movb    $0x02, %ah
        int     $0x21
        popw    %es
        popw    %dx
        popw    %bx
        popw    %ax
done:   iretw

old:        .long 0
count:      .byte 0
seen_indos: .byte 0xEE
key:        .byte 0
end:
