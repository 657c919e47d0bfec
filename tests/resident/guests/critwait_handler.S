// CRITWAIT's INT 24h handler: waits for ten ticks of the BIOS count with
// interrupts enabled, then answers Fail (AL = 03h).

        .code16
        .section .text.critwait_handler,"ax"
        .globl critwait_handler
critwait_handler:
        sti
        pushw   %es
        pushw   %bx
        pushw   %ax
        movw    $0x40, %bx
        movw    %bx, %es
        movw    %es:0x6C, %bx
wait:   movw    %es:0x6C, %ax           // ticks since the start, whatever came in between
        subw    %bx, %ax
        cmpw    $10, %ax
        jb      wait
        popw    %ax
        popw    %bx
        popw    %es
        movb    $0x03, %al
        iret

        .section .note.GNU-stack,"",@progbits
