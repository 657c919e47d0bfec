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
        orl     $0xE1E20000, %ebp
        movl    %ebp, %cs:soak_ebp
        andl    $0xFFFF, %esp
        orl     $0x5A5A0000, %esp
        movl    %esp, %cs:soak_esp
        movl    $0xA1A2A3A4, %eax
        movl    $0xB1B2B3B4, %ebx
        movl    $0xC1C2C3C4, %ecx
        movl    $0xD1D2D3D4, %edx
        movl    $0x51525354, %esi
        movl    $0xD5D6D7D8, %edi
        pushw   $0x1111
        popw    %ds
        pushw   $0x2222
        popw    %es
        pushw   $0x3333
        popw    %fs
        pushw   $0x4444
        popw    %gs
        pushw   $FLAGS
        popfw                           // interrupts on from here
soak_loop:
        pushfw                          // the flags first, before anything here changes them
        cmpw    $FLAGS, %ss:-2(%bp)
        jne     seen_flags
        popfw
        cmpl    $0xA1A2A3A4, %eax
        jne     seen_eax
        cmpl    $0xB1B2B3B4, %ebx
        jne     seen_ebx
        cmpl    $0xC1C2C3C4, %ecx
        jne     seen_ecx
        cmpl    $0xD1D2D3D4, %edx
        jne     seen_edx
        cmpl    $0x51525354, %esi
        jne     seen_esi
        cmpl    $0xD5D6D7D8, %edi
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
        cmpw    $0x1111, %ss:-2(%bp)
        popw    %ds
        jne     seen_segments
        pushw   %es
        cmpw    $0x2222, %ss:-2(%bp)
        popw    %es
        jne     seen_segments
        pushw   %fs
        cmpw    $0x3333, %ss:-2(%bp)
        popw    %fs
        jne     seen_segments
        pushw   %gs
        cmpw    $0x4444, %ss:-2(%bp)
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
        cmpw    $0xA1A2, %ax
        jne     seen_query
        shrl    $16, %ecx
        cmpw    $0xC1C2, %cx
        jne     seen_query
        shrl    $16, %edx
        cmpw    $0xD1D2, %dx
        jne     seen_query
        shrl    $16, %edi
        cmpw    $0xD5D6, %di
        jne     seen_query
        incw    %cs:soak_queries
        movl    $0xA1A2A3A4, %eax
        movl    $0xC1C2C3C4, %ecx
        movl    $0xD1D2D3D4, %edx
        movl    $0xD5D6D7D8, %edi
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
