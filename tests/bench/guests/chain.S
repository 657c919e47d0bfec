// CHAIN.COM: two handlers on the timer tick, each passing the interrupt on
// as an interrupt call (pushf + far call through the vector it found), the
// way resident programs chain.  The second hooks after the first, so a tick
// runs: second, first, the BIOS (which counts the tick and sends the EOI).
// Waits with HLT until the first handler has seen 5 ticks, puts the vector
// back and exits with the second handler's count.
        .code16
        .text
        .globl _start
_start:
        movw    $0x3508, %ax            // get INT 08h vector into ES:BX
        int     $0x21
        movw    %bx, old_first
        movw    %es, old_first+2
        movw    $0x2508, %ax            // INT 08h -> first
        movw    $first, %dx
        int     $0x21
        movw    $0x3508, %ax
        int     $0x21
        movw    %bx, old_second
        movw    %es, old_second+2
        movw    $0x2508, %ax            // INT 08h -> second
        movw    $second, %dx
        int     $0x21
wait:   sti
        hlt
        cmpb    $5, count_first
        jb      wait
        cli
        pushw   %ds
        ldsw    old_first, %dx          // put back the vector found at the start
        movw    $0x2508, %ax
        int     $0x21
        popw    %ds
        sti
        movb    count_second, %al
        movb    $0x4C, %ah
        int     $0x21

first:  incb    %cs:count_first
        pushfw
        lcallw  *%cs:old_first
        iretw

second: incb    %cs:count_second
        pushfw
        lcallw  *%cs:old_second
        iretw

old_first:      .long 0
old_second:     .long 0
count_first:    .byte 0
count_second:   .byte 0
