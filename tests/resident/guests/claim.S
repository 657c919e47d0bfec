// The INT 2Dh handler of MUXCLAIM: answers the installation check with
// AL = FFh and the signature "OTHER" for the numbers it claims; passes
// everything else on through its hook header.

        .code16
        .section .text.claim_handler,"ax"
        .globl claim_handler
claim_handler:
        pushw   %ds
        pushw   %cs
        popw    %ds
        cmpb    $0, claim_all
        jne     claimed
        cmpb    claim_id, %ah
        jne     pass_on
claimed:
        cmpb    $0, %al
        jne     pass_on
        movb    $0xFF, %al
        xorw    %cx, %cx
        movw    %cs, %dx
        movw    $other_signature, %di
        popw    %ds
        iret
pass_on:
        popw    %ds
        ljmp    *%cs:claim_hdr+2

        .section .rodata.other_signature,"a"
other_signature:
        .asciz  "OTHER"

        .section .note.GNU-stack,"",@progbits
