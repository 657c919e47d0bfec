// IRQ73.COM: an INT 73h handler that counts and passes each call on to the
// handler before it (the BIOS's), with PUSHF and a far call.  The program
// raises INT 73h once itself, then waits with HLT until a second one comes
// (IRQ 11 from the bench), puts the vector back and exits with the count.
        .code16
        .text
        .globl _start
_start:
        movw    $0x3573, %ax
        int     $0x21
        movw    %bx, old
        movw    %es, old+2
        movw    $0x2573, %ax
        movw    $handler, %dx
        int     $0x21
        int     $0x73
wait:   sti
        hlt
        cmpb    $2, count
        jb      wait
        pushw   %ds
        ldsw    old, %dx
        movw    $0x2573, %ax
        int     $0x21
        popw    %ds
        movb    count, %al
        movb    $0x4C, %ah
        int     $0x21

handler:
        incb    %cs:count
        pushfw
        lcallw  *%cs:old
        iretw

old:    .long 0
count:  .byte 0
