// int2dh: the multiplex handler of a resident program, entered through the
// far jump of int2dh_hdr with the caller's registers and INT frame intact.
//
//   AH = myid, AL = 00h  installation check: AL = FFh, CX = 0 (version 0.00),
//                        DX:DI = the signature.  Only AH, AL, CX, DX and DI
//                        change, and none of them in its upper half.
//   AH = myid, AL = 02h  uninstall (multiplex_uninstall); AL = FFh when done,
//                        01h when a hook could not be taken out.
//   AH = myid, other AL  AH = 00h, AL as passed.
//   any other AH         far jump to the previous handler with every register,
//                        the flags and the stack exactly as at entry.
// Every reply returns with IRET, so the caller gets its own flags back.

#include "kit/resident/entry/handler.inc"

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
        movw    %cs:sign+2, %dx         // sign is a far pointer: offset, then segment
        movw    %cs:sign, %di
        iret

pass_on:
        popfw                           // FLAGS exactly as the INT left them
        JUMP_TO_PREVIOUS int2dh_hdr

// The uninstall runs compiled code, which needs SS = DS, so it runs on the
// private stack; interrupts stay disabled throughout, so no handler of ours
// can be entered while the hooks are being taken out.  Registers other than
// AL come back as the caller passed them: the whole set is saved as every
// other handler saves it.
uninstall:
        HANDLER_ENTRY
        movw    %sp, %bp
        // The reply when the private stack is taken: the switch goes to
        // uninstall_reply before it changes any register.
        movb    $0x01, %al
        SWITCH_TO_PRIVATE_STACK uninstall_reply
        calll   multiplex_uninstall     // AL = the reply; the hooks are out when it is FFh
        SWITCH_BACK
uninstall_reply:
        movb    %al, FRAME_EAX(%bp)
        cmpb    $0xFF, %al
        jne     uninstall_done
        // Give the memory back: the environment block, then the program's
        // own block, whose segment is the one we run in (code, data and stack
        // share it).  The code still runs there until the IRET, but nothing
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
uninstall_done:
        HANDLER_RESTORE
        iret
        .size int2dh, .-int2dh

        .section .note.GNU-stack,"",@progbits
