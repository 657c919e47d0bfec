// Registers: memregs's register report.  Its first action after the stack
// check and its frame copies AX, BX, CX, DX, SI, DI, SP and BP into its
// locals a to h (the label registers_copy marks it); then it prints them.
// So AX is what the memory report left (its print's character count), SI
// and DI are main's, SP is Registers' own after its frame and locals, and
// BP its own frame pointer.
//
// The stack check compares SP with the top of the near heap and changes no
// register: only when SP is at or below it does it call the kit's check,
// which then finds the same and ends the program with "Stack overflow!".

        .code16

        .section .rodata.Registers,"a"
format: .ascii  "REGISTERS:\nAX= %X\nBX= %X\nCX= %X\nDX= %X\n"
        .asciz  "SI= %X\nDI= %X\nSP= %X\nBP= %X\n"

        A = -2                          // the locals, AX to BP
        B = -4
        C = -6
        D = -8
        E = -10
        F = -12
        G = -14
        H = -16

        .section .text.Registers,"ax"
        .globl Registers, registers_copy
        .type Registers, @function
Registers:
        cmpw    $__heap_start, %sp
        ja      1f
        calll   __cyg_profile_func_enter
1:      pushl   %ebp
        movl    %esp, %ebp
        subl    $16, %esp
registers_copy:
        movw    %ax, A(%ebp)
        movw    %bx, B(%ebp)
        movw    %cx, C(%ebp)
        movw    %dx, D(%ebp)
        movw    %si, E(%ebp)
        movw    %di, F(%ebp)
        movw    %sp, G(%ebp)
        movw    %bp, H(%ebp)
        .irp    local, H, G, F, E, D, C, B, A
        pushw   $0                      // each value as a 32-bit argument
        pushw   \local(%ebp)
        .endr
        pushl   $format
        calll   printf
        movl    %ebp, %esp
        popl    %ebp
        retl
        .size Registers, .-Registers

        .section .note.GNU-stack,"",@progbits
