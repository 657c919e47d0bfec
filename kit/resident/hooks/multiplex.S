// int2dh: the multiplex handler of a resident program, entered through the
// far jump of int2dh_hdr with the caller's registers and INT frame intact.
//
//   AH = myid, AL = 00h  installation check: AL = FFh, CX = 0 (version 0.00),
//                        DX:DI = the signature.  Only AH, AL, CX, DX and DI
//                        change, and none of them in its upper half.
//   AH = myid, AL = 02h  uninstall (both hooks out); AL = FFh when done,
//                        01h when a hook could not be taken out.
//   AH = myid, other AL  AH = 00h, AL as passed.
//   any other AH         far jump to the previous handler with every register,
//                        the flags and the stack exactly as at entry.
// Every reply returns with IRET, so the caller gets its own flags back.

#include "kit/resident/entry/handler.inc"
#include "kit/resident/hooks/resident_program.h"

        MULTIPLEX_SLOT = 4 * 0x2D

        .code16
        .section .text.int2dh,"ax"
        .globl int2dh
        .type int2dh, @function
int2dh:
        pushfw                          // the compare below must not show in a pass-on
        cmpb    %cs:myid, %ah
        jne     pass_on
        popfw
        movb    $0, %ah
        testb   %al, %al                // 00h: the installation check
        je      installation_check
        cmpb    $0x02, %al
        je      uninstall
        iret

installation_check:
        movb    $0xFF, %al
        xorw    %cx, %cx
        movw    %cs, %dx                // sign's segment: ours (code and data share it)
        movw    %cs:sign, %di
        iret

pass_on:
        popfw                           // FLAGS exactly as the INT left them
        JUMP_TO_PREVIOUS int2dh_hdr

// The uninstall runs compiled code (the program's on_unload), which needs
// SS = DS, so it runs on the private stack, moved to first (private_enter,
// kit/resident/entry/private_stack.S); interrupts stay disabled until the
// hooks are out, so no handler of ours can be entered while they are being
// taken out, and no timer handler can put one back in between.  Registers
// other than AL come back as the caller passed them: the whole set is saved
// as every other handler saves it.  While an activation holds the private
// stack the reply is 01h and nothing else changes.
uninstall:
        cmpb    $0, %cs:private_stack_busy
        jne     uninstall_busy
        callw   private_enter
        movw    %sp, %bp                // the saved registers (SS = ours)
        // Every hook must be reachable before any is touched: a chain
        // broken by a program that hooked without a header leaves everything
        // as it is.  Each cell found goes on the stack with its header.
        movw    $int2dh_hdr, %bx
        movw    $MULTIPLEX_SLOT, %di
        callw   hook_link_kept
        jc      uninstall_refused
        movw    this_program + PROGRAM_SECOND_HDR, %bx
        movb    this_program + PROGRAM_SECOND_VECTOR, %al
        callw   vector_link_kept
        jc      uninstall_refused
        movw    this_program + PROGRAM_THIRD_HDR, %bx
        testw   %bx, %bx                // a near address: the upper half is 0
        // Without a third hook, the hooks that take its place: a program
        // with them links more_hooks_kept (the pop-up part's,
        // kit/resident/popup/dos_work.S), which walks them as the third and
        // comes back to hooks_splice; in a program without them the name is
        // hooks_splice itself, and no byte of that walk is resident.
        jz      more_hooks_kept
        movb    this_program + PROGRAM_THIRD_VECTOR, %al
        callw   vector_link_kept
        jc      uninstall_refused
        // Each cell that led to one of our headers leads past it: one 32-bit
        // store each, the previous handler's far address from our header.
hooks_splice:
1:      popw    %bx
        popw    %di
        popw    %es
        movl    RES_HDR_PREV_OFFSET(%bx), %eax
        movl    %eax, %es:(%di)
        cmpw    %bp, %sp
        jne     1b
        movl    this_program + PROGRAM_ON_UNLOAD, %eax
        testw   %ax, %ax                // a near address: the upper half is 0
        jz      1f
        pushw   %ds                     // compiled code: ES = DS
        popw    %es
        calll   *%eax
1:      movb    $0xFF, FRAME_EAX(%bp)   // the hooks are out
        // Give the memory back: the environment block, then the program's
        // own block, whose segment is the one we run in (code, data and both
        // stacks share it).  The code still runs there until the IRET, and
        // the saved registers are read from the private stack, but nothing
        // can allocate that memory before then.
        movw    0x2C, %ax               // PSP:002C, the environment's segment
        testw   %ax, %ax
        jz      1f
        movw    %ax, %es
        movb    $0x49, %ah
        int     $0x21
1:      pushw   %cs
        popw    %es
        movb    $0x49, %ah
        int     $0x21
        // Nothing is written to that memory any more: the private stack
        // stays marked as in use.
        HANDLER_RESTORE
        lssl    %cs:mysp2, %esp
        iret

        .weak   more_hooks_kept
        .set    more_hooks_kept, hooks_splice
        .globl  hooks_splice, uninstall_refused, hook_link
uninstall_refused:                      // a hook out of reach: nothing changed
        movw    %bp, %sp                // the cells kept so far off again
        decb    FRAME_EAX(%bp)          // the caller's 02h made the reply 01h
        jmp     private_leave
uninstall_busy:
        decb    %al                     // 02h, the request: the reply 01h
        iret
        .size int2dh, .-int2dh

// vector_link_kept: hook_link_kept for the header at DS:BX on vector AL.
// hook_link_kept: hook_link for the header at DS:BX on the slot 0000:DI;
// when the cell is found (carry clear) it is left on the stack above the
// return address, with the header: ES, DI, BX pushed in this order (the
// splice pops them).  Changes what hook_link changes, and AX.
        .type vector_link_kept, @function
vector_link_kept:
        movzbw  %al, %di
        shlw    $2, %di
hook_link_kept:
        callw   hook_link
        jc      1f
        popw    %ax                     // the return address, under the kept cell
        pushw   %es
        pushw   %di
        pushw   %bx
        jmpw    *%ax
1:      retw
        .size vector_link_kept, .-vector_link_kept

// hook_link: the cell that leads to our hook header at DS:BX on the vector
// whose slot is 0000:DI: the slot itself when the header is first, else the
// `prev` field of the header directly in front of it; ES:DI := the cell,
// carry clear.  Every header the walk passes must carry the signature, and
// the walk gives up after RES_HDR_WALK_LIMIT headers: carry set.  Reads
// only; changes AX, CX, DX, SI, DI and ES.
        .type hook_link, @function
hook_link:
        xorw    %cx, %cx
        movw    %cx, %es
        movb    $RES_HDR_WALK_LIMIT + 1, %cl
next_link:
        movw    %es:(%di), %si          // the handler this cell leads to: AX:SI
        movw    %es:2(%di), %ax
        cmpw    %bx, %si
        jne     1f
        movw    %ds, %dx
        cmpw    %dx, %ax                // both words equal: no normalisation
        je      link_found              // carry clear, ES:DI the cell
        // A later program's handler: its header must be genuine before its
        // `prev` is trusted as the next cell.
1:      movw    %ax, %es
        cmpw    $RES_HDR_SIGNATURE, %es:RES_HDR_SIGN_OFFSET(%si)
        jne     1f
        leaw    RES_HDR_PREV_OFFSET(%si), %di
        loop    next_link
1:      stc
link_found:
        retw
        .size hook_link, .-hook_link

        .section .note.GNU-stack,"",@progbits
