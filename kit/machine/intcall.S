// Software interrupt stubs: void intcall_NN(regs *r).
//
// Called from compiled code (.code16gcc) with a 32-bit near call; the argument
// comes in EAX, as compiled code passes the first one (-mregparm=3).  EBX, ESI, EDI and EBP are
// the caller's and are preserved, and so are DS and ES.
//
// The INT instruction takes its number as an immediate, so each vector has a
// tiny entry of its own (push the address of its `int NNh; ret` thunk, jump
// to the common body) and a program links only the entries it uses.

#include "kit/machine/regs.h"

        .code16

.macro INTCALL n
        .section .text.intcall_\n,"ax"
        .globl intcall_\n
        .type intcall_\n, @function
intcall_\n:
        pushw   $1f
        jmp     intcall_common
1:      int     $0x\n
        ret                             // 16-bit: the common body calls with callw
        .size intcall_\n, .-intcall_\n
.endm

        INTCALL 10
        INTCALL 12
        INTCALL 16
        INTCALL 1A
        INTCALL 21
        INTCALL 2D

// From SP upward on entry: thunk(2) ret(4); r in EAX.
        .section .text.intcall_common,"ax"
        .type intcall_common, @function
intcall_common:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movzwl  %sp, %ebp
        movl    %eax, %ebx              // r
        pushl   %ebx                    // r, for the way back
        movl    REGS_EAX(%bx), %eax
        movl    REGS_ECX(%bx), %ecx
        movl    REGS_EDX(%bx), %edx
        movl    REGS_ESI(%bx), %esi
        movl    REGS_EDI(%bx), %edi
        movw    REGS_ES(%bx), %es
        pushw   REGS_DS(%bx)
        movl    REGS_EBX(%bx), %ebx
        popw    %ds
        callw   *20(%bp)                // the thunk: int NNh (BP addresses SS)
        // Every general register now holds a result.  Park DS, EBX and FLAGS
        // on the stack and find the frame again from SP: from SP upward lie
        // flags(2) ebx(4) ds(2) r(4) es(2) ds(2) edi esi ebx ebp thunk ret.
        pushw   %ds
        pushl   %ebx
        pushfw
        movw    %sp, %bp
        movw    14(%bp), %ds            // the caller's DS
        movl    8(%bp), %ebx            // r
        movl    %eax, REGS_EAX(%bx)
        movl    %ecx, REGS_ECX(%bx)
        movl    %edx, REGS_EDX(%bx)
        movl    %esi, REGS_ESI(%bx)
        movl    %edi, REGS_EDI(%bx)
        movw    %es, REGS_ES(%bx)
        popw    REGS_FLAGS(%bx)
        popl    REGS_EBX(%bx)
        popw    REGS_DS(%bx)
        addw    $4, %sp                 // drop r
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        addw    $2, %sp                 // drop the thunk address
        retl
        .size intcall_common, .-intcall_common

        .section .note.GNU-stack,"",@progbits
