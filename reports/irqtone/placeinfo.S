// PlaceInfo: irqtone's report.  The memory line, then twelve register lines,
// one formatted print each, DI before SI and BP before SP.
//
// Each line shows what its register holds right after the print of the
// line before: the value is stored to memory by the first instruction of
// its line (the labels placeinfo_ax ... placeinfo_cs mark those
// instructions), and nothing between two prints changes a general or
// segment register.  So AX is the character count of the memory line,
// BX, CX and DX are what the print before left, DI, SI and BP what main
// had, and SP is PlaceInfo's own stack pointer.

        .code16

        .section .rodata.PlaceInfo,"a"
ram_format:     .asciz  "The RAM memory ammount is %lu\n"
ax_format:      .asciz  "AX = %8X\n"
bx_format:      .asciz  "BX = %8X\n"
cx_format:      .asciz  "CX = %8X\n"
dx_format:      .asciz  "DX = %8X\n"
di_format:      .asciz  "DI = %8X\n"
si_format:      .asciz  "SI = %8X\n"
bp_format:      .asciz  "BP = %8X\n"
sp_format:      .asciz  "SP = %8X\n"
es_format:      .asciz  "ES = %8X\n"
ss_format:      .asciz  "SS = %8X\n"
ds_format:      .asciz  "DS = %8X\n"
cs_format:      .asciz  "CS = %8X\n"

        .section .bss.PlaceInfo,"aw",@nobits
        .balign 2
shown:  .skip   2                       // the register of the current line

// One line: the register's value now, then printf(format, value) with the
// value as a 32-bit argument, zero-extended.  Only the stack and `shown`
// are written before the call.
.macro LINE reg
        .globl placeinfo_\reg
placeinfo_\reg:
        movw    %\reg, shown
        pushw   $0
        pushw   shown
        pushl   $\reg\()_format
        calll   printf
        addw    $8, %sp
.endm

        .section .text.PlaceInfo,"ax"
        .globl PlaceInfo
        .type PlaceInfo, @function
PlaceInfo:
        calll   ram_amount              // coreleft() + farcoreleft(), in EAX
        pushl   %eax
        pushl   $ram_format
        calll   printf
        addw    $8, %sp
        LINE    ax
        LINE    bx
        LINE    cx
        LINE    dx
        LINE    di
        LINE    si
        LINE    bp
        LINE    sp
        LINE    es
        LINE    ss
        LINE    ds
        LINE    cs
        retl
        .size PlaceInfo, .-PlaceInfo

        .section .note.GNU-stack,"",@progbits
