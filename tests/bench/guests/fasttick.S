// FASTTICK.COM: speeds the timer tick up sixteen times (channel 0 reloaded
// with 4096 in mode 2, its first six instructions), spins with interrupts
// enabled until the BIOS has counted 8 more ticks, then gives channel 0 back
// its BIOS setting (mode 3, 65536) and ends.
        .code16
        .text
        .globl _start
_start:
        movb    $0x34, %al
        outb    %al, $0x43
        xorb    %al, %al
        outb    %al, $0x40
        movb    $0x10, %al
        outb    %al, $0x40
        sti
        movw    $0x40, %ax
        movw    %ax, %es
        movw    %es:0x6C, %bx
        addw    $8, %bx
wait:   cmpw    %es:0x6C, %bx
        jne     wait
        movb    $0x36, %al
        outb    %al, $0x43
        xorb    %al, %al
        outb    %al, $0x40
        outb    %al, $0x40
        movw    $0x4C00, %ax
        int     $0x21
