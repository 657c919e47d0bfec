// clear_and_report(uint16_t mem): clears the screen, takes all thirteen
// registers right after, and prints the report in one formatted print.
// `mem` comes in AX (-mregparm=3) and waits in memory while the screen is
// cleared.
//
// Each value is stored to memory as it is taken, which changes no register
// that is still to be taken; FLAGS come first, through the stack (pushf,
// then a pop into memory), so AX is read as the screen clearing left it.
// The label regsnap_snapshot marks the point: AX, BX, CX, DX and ES are what
// clrscr left, CS, DS and SS the program's segment, SI and DI main's, BP
// main's frame pointer (regsnap.cpp is compiled with one), SP this stub's
// own, FLAGS with the interrupt flag set.

        .code16

        .section .rodata.clear_and_report,"a"
format: .ascii  "Free memory %u\nAX=%.4X\tBX=%.4X\tCX=%.4X\tDX=%.4X\n"
        .ascii  "CS=%.4X\tDS=%.4X\tES=%.4X\tSS=%.4X\n"
        .ascii  "SI=%.4X\tDI=%.4X\tSP=%.4X\tBP=%.4X\n"
        .asciz  "FLAGS=%.4X\n"

        .section .bss.clear_and_report,"aw",@nobits
        .balign 2
snap:   .skip   2 * 13                  // in the order of the report
mem:    .skip   2
        AX = 0
        BX = 2
        CX = 4
        DX = 6
        CS = 8
        DS = 10
        ES = 12
        SS = 14
        SI = 16
        DI = 18
        SP = 20
        BP = 22
        FL = 24

        .section .text.clear_and_report,"ax"
        .globl clear_and_report, regsnap_snapshot
        .type clear_and_report, @function
clear_and_report:
        movw    %ax, mem
        calll   clrscr
regsnap_snapshot:
        pushfw
        popw    snap + FL
        movw    %ax, snap + AX
        movw    %bx, snap + BX
        movw    %cx, snap + CX
        movw    %dx, snap + DX
        movw    %cs, snap + CS
        movw    %ds, snap + DS
        movw    %es, snap + ES
        movw    %ss, snap + SS
        movw    %si, snap + SI
        movw    %di, snap + DI
        movw    %sp, snap + SP
        movw    %bp, snap + BP
        .irp    field, FL, BP, SP, DI, SI, SS, ES, DS, CS, DX, CX, BX, AX
        pushw   $0                      // each value as a 32-bit argument
        pushw   snap + \field
        .endr
        pushw   $0
        pushw   mem
        pushl   $format
        calll   printf
        addl    $4 + 14 * 4, %esp
        retl
        .size clear_and_report, .-clear_and_report

        .section .note.GNU-stack,"",@progbits
