// TICKEAT's INT 08h handler: end of interrupt to the master controller and
// back, the tick counted by no one.

        .code16
        .section .text.tickeat_handler,"ax"
        .globl tickeat_handler
tickeat_handler:
        pushw   %ax
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %ax
        iret

        .section .note.GNU-stack,"",@progbits
