// WAIT20.COM and WAIT4C.COM: wait three seconds (55 ticks) outside DOS,
// halted between interrupts and following the BIOS tick count at
// 0040:006C, and end without any other DOS call: by INT 20h (END=0x20) or
// by function 4Ch (END=0x4C), so that a break typed meanwhile meets DOS
// only at the end.
        .code16
        .text
        .globl _start
_start:
        movw    $0x40, %ax
        movw    %ax, %es
        movw    %es:0x6C, %bx
        addw    $55, %bx
wait:   sti
        hlt
        cmpw    %es:0x6C, %bx
        jne     wait
#if END == 0x20
        int     $0x20
#else
        movw    $0x4C00, %ax
        int     $0x21
#endif
