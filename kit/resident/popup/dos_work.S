// idle28h, tick08h and disk13h: when the work of a pop-up program may run
// (kit/resident/popup/popup.h).  With no request waiting, idle28h and
// tick08h only jump on (nothing pushed); with one, the interrupt goes on
// first, as an interrupt call, and when it has returned the conditions are
// tested with interrupts disabled, and the work runs on the private stack
// (private_enter, kit/resident/entry/private_stack.S).  Every register and
// flag comes back as the interrupt left it.

#include "kit/resident/hooks/resident_program.h"
#include "kit/resident/entry/handler.inc"
#include "kit/resident/entry/stack_first.inc"

// Goes to \busy unless the work may run now: the private stack free, no
// disk BIOS call in progress, DOS's critical-error flag clear and InDOS at
// most \indos, and nothing in service at the master interrupt controller (a
// slave's line in service shows there as line 2).  Changes only the
// arithmetic flags.
.macro MAY_RUN indos, busy
        cmpb    $0, %cs:private_stack_busy
        jne     \busy
        cmpb    $0, %cs:popup_disk_busy
        jne     \busy
        pushw   %ax
        pushw   %bx
        pushw   %fs
        lfsw    %cs:dos_busy_flags, %bx
        movw    %fs:(%bx), %ax          // AL the critical-error flag, AH InDOS
        testb   %al, %al
        jnz     1f
        cmpb    $\indos, %ah
        ja      1f
        movb    $0x0B, %al              // OCW3: read the in-service register
        outb    %al, $0x20
        inb     $0x20, %al
        movb    %al, %ah
        movb    $0x0A, %al              // and back to the request register
        outb    %al, $0x20
        testb   %ah, %ah
1:      popw    %fs
        popw    %bx
        popw    %ax
        jnz     \busy
.endm

// A handler that passes its interrupt on, then runs the work if it may.
.macro WORK_AFTER name, indos
        .code16
        .section .text.\name,"ax"
        .globl \name
        .type \name, @function
\name:
        cmpb    $0, %cs:popup_requests
        jne     1f
        ljmp    *%cs:\name\()_hdr+RES_HDR_PREV_OFFSET
1:      pushfw
        lcallw  *%cs:\name\()_hdr+RES_HDR_PREV_OFFSET
        MAY_RUN \indos, .L\name\()_later
        callw   private_enter
        calll   popup_work
        jmp     private_leave
.L\name\()_later:
        iret
        .size \name, .-\name
.endm

// DOS waits for a key: InDOS is 1 (0 on a DOS that does not count its own
// console waits).
        WORK_AFTER idle28h, 1
// A tick: the interrupted program is outside DOS only with InDOS 0.
        WORK_AFTER tick08h, 0

// disk13h: the disk BIOS call goes on with the count up by one, and comes
// back with the flags it returned (its carry, its IF).
        .section .text.disk13h,"ax"
        .globl disk13h
        .type disk13h, @function
disk13h:
        incb    %cs:popup_disk_busy
        pushfw
        lcallw  *%cs:disk13h_hdr+RES_HDR_PREV_OFFSET
        pushfw
        decb    %cs:popup_disk_busy
        popfw
        lretw   $2
        .size disk13h, .-disk13h


// more_hooks_kept: the unload's walk over the hooks beyond the table's
// third (`more_hooks`, kit/resident/hooks/resident_program.h: this part's
// INT 28h, INT 13h and INT 08h), each as the third: every cell found is kept on the stack for
// the splice, and a hook out of reach refuses the unload with nothing
// changed (multiplex.S).  Defined here, it takes the place of the name that
// a program without more hooks has for the splice itself, so that no byte
// of this walk is resident in one.
        .section .text.more_hooks_kept,"ax"
        .globl  more_hooks_kept
        .type   more_hooks_kept, @function
more_hooks_kept:
        movw    $more_hooks, %si
        movzbw  more_hook_count, %cx
        jcxz    2f
1:      pushw   %cx
        pushw   %si
        movw    MORE_HOOK_HDR(%si), %bx
        movb    (%si), %al
        callw   more_link_kept
        popw    %si
        popw    %cx
        jc      3f
        addw    $MORE_HOOK_SIZE, %si
        loop    1b
2:      jmp     hooks_splice
3:      jmp     uninstall_refused
        .size   more_hooks_kept, .-more_hooks_kept

// more_link_kept: vector_link_kept called with two words of the caller's
// (CX, SI) on the stack above its return address: the kept cell goes under
// them, so that the caller pops its words and the cell stays.
        .type   more_link_kept, @function
more_link_kept:
        movzbw  %al, %di
        shlw    $2, %di
        callw   hook_link
        jc      1f
        popw    %ax                     // the return address
        popw    %si                     // the caller's SI and CX
        popw    %cx
        pushw   %es                     // the cell and header, kept
        pushw   %di
        pushw   %bx
        pushw   %cx
        pushw   %si
        jmpw    *%ax
1:      retw
        .size   more_link_kept, .-more_link_kept


        .section .note.GNU-stack,"",@progbits
