// void probe_int2dh(uint16_t ax)
//
// Raises INT 2Dh with AX as given (in AX, -mregparm=3) and every other register, the upper
// halves included, set to a known pattern, so that a test stopped at
// probe_before or probe_after can compare the registers around the call.
// Everything is put back before it returns.

        .code16
        .section .text.probe_int2dh,"ax"
        .globl probe_int2dh, probe_before, probe_after
probe_int2dh:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfw
        movl    $0xA1B20000, %ebx
        movw    %ax, %bx                // EAX's upper half is A1B2h
        movl    %ebx, %eax
        movl    $0xB1B2B3B4, %ebx
        movl    $0xC1C2C3C4, %ecx
        movl    $0xD1D2D3D4, %edx
        movl    $0x51525354, %esi
        movl    $0xD5D6D7D8, %edi
        movl    $0xE1E2E3E4, %ebp
        pushw   $0x1111
        popw    %es
        pushw   $0x2222
        popw    %fs
        pushw   $0x3333
        popw    %gs
        pushw   $0x08D5                 // OF, SF, ZF, PF and CF set; IF and DF clear
        popfw
        pushw   $0x4444
        popw    %ds
probe_before:
        int     $0x2D
probe_after:
        popfw
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        retl

        .section .note.GNU-stack,"",@progbits
