// void regspin(void): sets every register, the upper halves and FS and GS
// included, to a pattern, enables interrupts and spins at regspin_loop for
// good.  A bench test compares the registers there before and after timer
// ticks ran the resident handlers in between.

        .code16
        .section .text.regspin,"ax"
        .globl regspin, regspin_loop
regspin:
        cli
        movl    $0xA1A2A3A4, %eax
        movl    $0xB1B2B3B4, %ebx
        movl    $0xC1C2C3C4, %ecx
        movl    $0xD1D2D3D4, %edx
        movl    $0x51525354, %esi
        movl    $0xD5D6D7D8, %edi
        movl    $0xE1E2E3E4, %ebp
        andl    $0xFFFF, %esp
        orl     $0x5A5A0000, %esp       // only SP moves with pushes in real mode
        pushw   $0x1111
        popw    %ds
        pushw   $0x2222
        popw    %es
        pushw   $0x3333
        popw    %fs
        pushw   $0x4444
        popw    %gs
        pushw   $0x0AD5                 // OF, DF, SF, ZF, AF, PF and CF set
        popfw
        sti
regspin_loop:
        jmp     regspin_loop

        .section .note.GNU-stack,"",@progbits
