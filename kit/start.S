// Program entry, for the .COM and the tiny .EXE layout alike.
//
// DOS enters at PSP:0100 with CS = PSP.  A .COM has DS = ES = SS = PSP and
// SP near the top of the segment; our .EXE header asks for the same segment
// values.  The start-up:
//   1. loads SS:ESP with the stack top and the upper half of ESP zero
//      (compiled code addresses the stack through ESP),
//   2. sets the DOS memory block to the program's size (__mem_paras),
//   3. zeroes .bss,
//   4. records _psp and hands over to kit_start() in C++.

        .code16
        .section .text.start,"ax"
        .globl _start
_start:
        jmp     startup                 // a resident program's handlers come first

        .section .text.startup_code,"ax"
startup:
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
        movw    $0x4CFF, %ax
        int     $0x21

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
