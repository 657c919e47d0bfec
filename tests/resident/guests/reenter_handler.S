// The INT 08h handler of REENTER.  Once armed (a test writes 1 into
// reenter_armed), its next activation sends the interrupt controller its
// end-of-interrupt itself, enables interrupts and waits until the BIOS has
// counted one more tick: the next timer interrupt arrives while every handler
// in front of this one is still active.  Every other activation passes the
// tick straight on.

        .code16
        .data
        .globl reenter_armed, reenter_prev
reenter_armed:
        .byte   0
        .balign 2
reenter_prev:
        .long   0

        .section .text.reenter_handler,"ax"
        .globl reenter_handler
reenter_handler:
        cmpb    $1, %cs:reenter_armed
        jne     pass_on
        movb    $2, %cs:reenter_armed   // once only
        pushw   %ax
        pushw   %es
        movw    $0x40, %ax
        movw    %ax, %es
        movb    $0x20, %al              // non-specific EOI to the master 8259
        outb    %al, $0x20
        movw    %es:0x6C, %ax           // the BIOS tick count, low word
        sti
wait:   cmpw    %es:0x6C, %ax
        je      wait
        cli
        popw    %es
        popw    %ax
pass_on:
        ljmp    *%cs:reenter_prev

        .section .note.GNU-stack,"",@progbits
