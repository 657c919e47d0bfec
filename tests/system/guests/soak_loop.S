// The checking loop of SOAK (soak.cpp).  Every register, the upper halves
// included, the segment registers, the flags (DF set among them) and four
// words on the stack hold a pattern, and the loop compares them over and
// over with interrupts enabled: whatever a handler that interrupted it left
// changed is caught on the next round.  A change is counted and its register
// noted in soak_what, and the patterns are loaded again.
//
// All its own data is reached through CS:, so DS, ES, FS and GS can hold
// patterns too; BP holds the stack pointer of the loop (with a pattern in its
// upper half) to reach the stack words through SS, which is how SS itself
// is checked: in another segment the words would not be there.
//
// On request (soak_query = multiplex number + 1, written by the test) it
// makes an installation check, INT 2Dh function 00h, the way another
// program's start does: the reply must be FFh, and only AH, AL, CX, DX and DI
// may change, none in its upper half.  soak_stop = 1 ends it (DOS 4Ch).

#include "tests/resident/guests/register_pattern.inc"

        .code16
        .data
        .globl soak_rounds, soak_errors, soak_what, soak_query, soak_queries, soak_stop
        .balign 4
soak_rounds:    .long   0
soak_errors:    .word   0
soak_what:      .word   0       // a bit for each thing seen changed (the SEEN_ numbers)
soak_query:     .word   0
soak_queries:   .word   0
soak_stop:      .word   0
soak_ebp:       .long   0
soak_esp:       .long   0
soak_sp0:       .word   0

        FLAGS = 0x0ED7          // OF DF IF SF ZF AF PF CF, and the bit that is always 1
        CANARY0 = 0x5EED5EED
        CANARY1 = 0xC0DEF00D

        SEEN_FLAGS = 0x0001
        SEEN_EAX = 0x0002
        SEEN_EBX = 0x0004
        SEEN_ECX = 0x0008
        SEEN_EDX = 0x0010
        SEEN_ESI = 0x0020
        SEEN_EDI = 0x0040
        SEEN_EBP = 0x0080
        SEEN_ESP = 0x0100
        SEEN_SEGMENTS = 0x0200
        SEEN_STACK = 0x0400
        SEEN_QUERY = 0x0800

        .section .text.soak,"ax"
        .globl soak, soak_loop
soak:
        cli
        movw    %sp, %cs:soak_sp0
reload:
        cli
        movw    %cs:soak_sp0, %sp
        pushl   $CANARY1
        pushl   $CANARY0
        movzwl  %sp, %ebp
        orl     $PATTERN_EBP & 0xFFFF0000, %ebp
        movl    %ebp, %cs:soak_ebp
        andl    $0xFFFF, %esp
        orl     $PATTERN_ESP_HIGH, %esp
        movl    %esp, %cs:soak_esp
        movl    $PATTERN_EAX, %eax
        PATTERN_GENERAL
        PATTERN_SEGMENTS %ds, %es, %fs, %gs
        pushw   $FLAGS
        popfw                           // interrupts on from here
soak_loop:
        pushfw                          // the flags first, before anything here changes them
        cmpw    $FLAGS, %ss:-2(%bp)
        jne     seen_flags
        popfw
        cmpl    $PATTERN_EAX, %eax
        jne     seen_eax
        cmpl    $PATTERN_EBX, %ebx
        jne     seen_ebx
        cmpl    $PATTERN_ECX, %ecx
        jne     seen_ecx
        cmpl    $PATTERN_EDX, %edx
        jne     seen_edx
        cmpl    $PATTERN_ESI, %esi
        jne     seen_esi
        cmpl    $PATTERN_EDI, %edi
        jne     seen_edi
        cmpl    %cs:soak_ebp, %ebp
        jne     seen_ebp
        cmpl    %cs:soak_esp, %esp
        jne     seen_esp
        cmpl    $CANARY0, %ss:0(%bp)
        jne     seen_stack
        cmpl    $CANARY1, %ss:4(%bp)
        jne     seen_stack
        pushw   %ds                     // each segment register through its image on the stack
        cmpw    $PATTERN_SEG1, %ss:-2(%bp)
        popw    %ds
        jne     seen_segments
        pushw   %es
        cmpw    $PATTERN_SEG2, %ss:-2(%bp)
        popw    %es
        jne     seen_segments
        pushw   %fs
        cmpw    $PATTERN_SEG3, %ss:-2(%bp)
        popw    %fs
        jne     seen_segments
        pushw   %gs
        cmpw    $PATTERN_SEG4, %ss:-2(%bp)
        popw    %gs
        jne     seen_segments
        incl    %cs:soak_rounds
        cmpw    $0, %cs:soak_query
        jne     query
        cmpw    $0, %cs:soak_stop
        jne     finish
        pushw   $FLAGS
        popfw
        jmp     soak_loop

// The installation check: AH = number, AL = 00h, nothing else set.  What
// may change is reloaded afterwards; the upper halves may not change.
query:
        movw    %cs:soak_query, %ax
        decw    %ax
        movb    %al, %ah
        movb    $0, %al
        movw    $0, %cs:soak_query
        int     $0x2D
        cmpb    $0xFF, %al
        jne     seen_query
        shrl    $16, %eax
        cmpw    $PATTERN_EAX >> 16, %ax
        jne     seen_query
        shrl    $16, %ecx
        cmpw    $PATTERN_ECX >> 16, %cx
        jne     seen_query
        shrl    $16, %edx
        cmpw    $PATTERN_EDX >> 16, %dx
        jne     seen_query
        shrl    $16, %edi
        cmpw    $PATTERN_EDI >> 16, %di
        jne     seen_query
        incw    %cs:soak_queries
        movl    $PATTERN_EAX, %eax
        movl    $PATTERN_ECX, %ecx
        movl    $PATTERN_EDX, %edx
        movl    $PATTERN_EDI, %edi
        pushw   $FLAGS
        popfw
        jmp     soak_loop

finish:
        movw    $0x4C00, %ax
        int     $0x21

.macro SEEN what
        orw     $\what, %cs:soak_what
        incw    %cs:soak_errors
        jmp     reload
.endm
seen_flags:     SEEN SEEN_FLAGS
seen_eax:       SEEN SEEN_EAX
seen_ebx:       SEEN SEEN_EBX
seen_ecx:       SEEN SEEN_ECX
seen_edx:       SEEN SEEN_EDX
seen_esi:       SEEN SEEN_ESI
seen_edi:       SEEN SEEN_EDI
seen_ebp:       SEEN SEEN_EBP
seen_esp:       SEEN SEEN_ESP
seen_stack:     SEEN SEEN_STACK
seen_segments:  SEEN SEEN_SEGMENTS
seen_query:     SEEN SEEN_QUERY

        .section .note.GNU-stack,"",@progbits
