// RTCFAIL's INT 1Ah handler: function 04h comes back with the carry set in
// the caller's flags and CX and DX cleared; anything else goes on.

        .code16
        .data
        .globl rtcfail_prev
        .balign 2
rtcfail_prev:
        .long   0

        .section .text.rtcfail_handler,"ax"
        .globl rtcfail_handler
rtcfail_handler:
        cmpb    $0x04, %ah
        je      fail
        ljmp    *%cs:rtcfail_prev
fail:
        xorw    %cx, %cx
        xorw    %dx, %dx
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)              // CF in the FLAGS image the IRET pops
        popw    %bp
        iret

        .section .note.GNU-stack,"",@progbits
