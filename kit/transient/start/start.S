// Program entry, for the .COM and the tiny .EXE layout alike.
//
// DOS enters at PSP:0100 with CS = DS = ES = PSP (the .EXE header asks for
// CS = SS = PSP too).  A .COM has SS = PSP and SP near the top of the
// segment or of its memory block, the .EXE SP at __stack_top.  The start-up:
//   1. checks the processor: compiled code uses 32-bit registers, so below
//      an 80386 the program prints kit_cpu_refusal (kit/transient/start/cpu_refusal.h) and
//      ends at once, having changed nothing,
//   2. loads SS:ESP with the stack top and the upper half of ESP zero
//      (compiled code addresses the stack through ESP),
//   3. sets the DOS memory block to the program's size (__mem_paras),
//   4. zeroes .bss,
//   5. records _psp and hands over to kit_start() in C++.
//
// Everything from the entry up to cpu_checked runs on any processor of the
// family, so it uses 8086 instructions only: no 32-bit register or operand,
// no FS or GS, no 0Fh-escaped opcode, nothing the 80186 added (push
// immediate, shifts by an immediate count, enter, leave, pusha, popa).
// tests/startup checks that by decoding each built program from its entry.

        .code16
        .arch   i8086                   // up to cpu_checked (GNU as checks it, clang does not)
        .section .text.start,"ax"
        .globl _start
_start:
        jmp     startup                 // a resident program's handlers come first

        .section .text.startup_code,"ax"
// The processor, by the FLAGS bits 12-15 (IOPL, NT and a reserved bit): an
// 8086 or 8088 (and an 80186) reads them as set whatever is written to
// them, an 80286 in real mode reads them as clear whatever is written, an
// 80386 keeps what is written to bits 12-14.  The flags are put back as
// DOS left them before the program goes on or ends.
        .set    FLAGS_12_TO_15, 0xF000
        .set    STARTUP_REFUSED, 0xFF   // the exit code when the program cannot start
startup:
        pushf
        popw    %bx                     // FLAGS as DOS left them
        movw    %bx, %ax
        andw    $(~FLAGS_12_TO_15 & 0xFFFF), %ax
        pushw   %ax
        popf                            // bits 12-15 written as clear
        pushf
        popw    %ax
        andw    $FLAGS_12_TO_15, %ax
        cmpw    $FLAGS_12_TO_15, %ax
        je      below_386               // still all set: an 8086 or 80186
        movw    %bx, %ax
        orw     $FLAGS_12_TO_15, %ax
        pushw   %ax
        popf                            // bits 12-15 written as set
        pushf
        popw    %ax
        pushw   %bx
        popf
        testw   $FLAGS_12_TO_15, %ax
        jz      below_386               // still all clear: an 80286
cpu_checked:
        .arch   default
        cld
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        // PSP:0002 holds the segment just past the block DOS gave us.  Check
        // that the program fits before its stack is used: a .COM gets the
        // largest free block, which can be smaller than the program needs.
        movw    2, %bx
        subw    %ax, %bx
        cmpw    $__mem_paras, %bx
        jb      no_memory
        cli                             // SS and ESP change together
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        movw    $__mem_paras, %bx
        movb    $0x4A, %ah              // resize the memory block at ES
        int     $0x21
        jc      no_memory
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %cs, _psp
        calll   kit_start               // does not return

no_memory:
        movw    $no_memory_msg, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $(0x4C00 | STARTUP_REFUSED), %ax
        int     $0x21

// Below an 80386: one line through DOS function 09h, which every DOS has,
// and DOS function 4Ch.  No vector and no memory block has been changed;
// the only memory written is one word of the stack DOS set up.
        .arch   i8086
below_386:
        pushw   %bx
        popf
        pushw   %cs
        popw    %ds
        movw    $kit_cpu_refusal, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $(0x4C00 | STARTUP_REFUSED), %ax
        int     $0x21
        .arch   default

        .section .rodata.start_msg,"a"
no_memory_msg:
        .ascii  "Not enough memory\r\n$"

// Divide-error stop on INT 00h while the program runs: the processor pushed
// FLAGS, CS and IP of the faulting instruction.  Back on our own segment and
// stack, kit_divide_error() reports it and ends the program.
        .section .text.divide_stop,"ax"
        .globl kit_divide_stop
kit_divide_stop:
        cli
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        cld
        calll   kit_divide_error        // does not return

        .section .note.GNU-stack,"",@progbits
