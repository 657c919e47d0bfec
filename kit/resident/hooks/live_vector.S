// still_live and write_back_prev8 (kit/resident/hooks/live_vector.h), the
// resident half of the live-vector check: 16-bit code, called from compiled
// code (-mregparm=3: the first argument in EAX, the second in EDX; AL the
// answer; EBX, ESI, EDI and EBP kept).  They read far memory through FS, as
// compiled code does (kit/machine/farmem.h).

#include "kit/resident/hooks/live_vector.h"
#include "kit/resident/hooks/res_hdr.h"
#include "kit/resident/hooks/resident_program.h"

        // A memory control block: 'M' (another follows) or 'Z' (the last),
        // then the owner's PSP segment (0: free).
        MCB_KIND = 0
        MCB_OWNER = 1
        MCB_MIDDLE = 0x4D
        MCB_LAST = 0x5A

        TIMER_SLOT = 4 * 0x08

// bool still_live(farptr p, const vector_witness &then): EAX = p, EDX = &then.
// The address must still lie in the segment the witness names, the block
// there must still be that program's own (its control block, in the
// paragraph just below, is one and names it as its owner), and a hook
// header must still start at it if one did then.
        .code16
        .section .text.still_live,"ax"
        .globl still_live
        .type still_live, @function
still_live:
        movw    WITNESS_OWNER(%edx), %cx
        jcxz    live                    // not a program's block then: the BIOS, DOS
        rorl    $16, %eax               // AX: p's segment; the upper half its offset
        cmpw    %cx, %ax
        jne     dead
        decw    %ax
        movw    %ax, %fs                // the control block
        movb    %fs:MCB_KIND, %al
        cmpb    $MCB_MIDDLE, %al
        je      1f
        cmpb    $MCB_LAST, %al
        jne     dead
1:      cmpw    %cx, %fs:MCB_OWNER
        jne     dead
        cmpb    $0, WITNESS_HEADER(%edx)
        je      live
        movw    %cx, %fs
        shrl    $16, %eax               // p's offset, upper half zero
        addw    $RES_HDR_SIGN_OFFSET, %ax  // within the segment, as the header's own bytes are
        cmpw    $RES_HDR_SIGNATURE, %fs:(%eax)
        je      live
dead:   xorw    %ax, %ax
        retl
live:   movb    $1, %al
        retl
        .size still_live, .-still_live

// void write_back_prev8(): the unload's last word (kit/resident/hooks/live_vector.h).
        .section .text.write_back_prev8,"ax"
        .globl write_back_prev8
        .type write_back_prev8, @function
write_back_prev8:
        movl    prev8, %eax
        movl    $prev8_witness, %edx
        calll   still_live
        testb   %al, %al
        jz      kept
        xorw    %ax, %ax
        movw    %ax, %fs
        movl    prev8, %eax
        xchgl   %eax, %fs:TIMER_SLOT    // one 32-bit store; EAX: what the slot held
        cmpl    prev8, %eax
        je      kept                    // prev8 itself: nothing dropped
        cmpb    $TIMER_HOOK_DIRECT, this_program + PROGRAM_TIMER
        jne     silence
        cmpw    this_program + PROGRAM_TIMER_ENTRY, %ax
        jne     silence
        shrl    $16, %eax
        movw    %cs, %cx
        cmpw    %cx, %ax
        je      kept                    // the program's own direct hook: nothing dropped
silence:
        jmp     _Z7nosoundv             // nosound(), kit/resident/sound/speaker.h
kept:   retl
        .size write_back_prev8, .-write_back_prev8

        .section .note.GNU-stack,"",@progbits
