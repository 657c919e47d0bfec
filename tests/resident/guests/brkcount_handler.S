// BRKCOUNT's INT 1Bh handler: one more in break_count, then on to the
// handler that had the vector before, every register and flag untouched.
//
// With a far address in brkcount_first (a test writes DOS's own break
// handler there), each break is first handed to that handler as an
// interrupt, so that DOS has a break pending, and then passed on.
//
// Once armed (a test writes 1 into brkcount_slow), its next activation
// enables interrupts and waits until the BIOS has counted four more ticks
// before it passes the break on, the way an earlier break handler that
// takes its time would: a second Ctrl-Break can then arrive while every
// handler in front of this one is still active.

        .code16
        .data
        .globl break_count, brkcount_prev, brkcount_first, brkcount_slow
        .balign 2
break_count:
        .word   0
brkcount_prev:
        .long   0
brkcount_first:
        .long   0
brkcount_slow:
        .byte   0

        .section .text.brkcount_handler,"ax"
        .globl brkcount_handler
brkcount_handler:
        pushfw
        incw    %cs:break_count
        cmpl    $0, %cs:brkcount_first
        je      1f
        pushfw
        lcallw  *%cs:brkcount_first
1:      cmpb    $1, %cs:brkcount_slow
        jne     pass_on
        movb    $2, %cs:brkcount_slow   // once only
        pushw   %ax
        pushw   %es
        movw    $0x40, %ax
        movw    %ax, %es
        movw    %es:0x6C, %ax           // the BIOS tick count, low word
        addw    $4, %ax
        sti
wait:   cmpw    %es:0x6C, %ax
        jne     wait
        cli
        popw    %es
        popw    %ax
pass_on:
        popfw
        ljmp    *%cs:brkcount_prev

        .section .note.GNU-stack,"",@progbits
