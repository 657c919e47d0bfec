// CRITWAIT's INT 24h handler: waits for ten ticks of the BIOS count with
// interrupts enabled, then answers Fail (AL = 03h).

        .code16
        .section .text.critwait_handler,"ax"
        .globl critwait_handler
critwait_handler:
        sti
        pushw   %es
        pushw   %bx
        movw    $0x40, %bx
        movw    %bx, %es
        movw    %es:0x6C, %bx
        addw    $10, %bx
wait:   cmpw    %es:0x6C, %bx
        jne     wait
        popw    %bx
        popw    %es
        movb    $0x03, %al
        iret

        .section .note.GNU-stack,"",@progbits
