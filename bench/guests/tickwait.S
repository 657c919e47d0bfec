// TICKWAIT.COM: the benchmark's idle case.  Hooks the timer tick with a
// handler that counts and chains (pushf + far call), then waits for a key
// through DOS function 07h, as a program at a key prompt does.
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
        movb    $0x07, %ah
        int     $0x21
        pushw   %ds
        ldsw    old, %dx
        movw    $0x2508, %ax
        int     $0x21
        popw    %ds
        movw    $0x4C00, %ax
        int     $0x21

tick:   incw    %cs:count
        pushfw
        lcallw  *%cs:old
        iretw

old:    .long 0
count:  .word 0
