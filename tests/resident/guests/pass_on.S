// The handlers behind HOOKER's headers: each passes the interrupt on through
// the `prev` field of its own header, read at the moment of the interrupt,
// so that an unload that rewrites that field is followed at once.

        .code16
        .section .text.pass_on,"ax"
        HDR_SIZE = 17
        PREV = 2
.irp k, 0, 1, 2, 3
        .globl pass_on_\k
pass_on_\k:
        ljmp    *%cs:headers+\k*HDR_SIZE+PREV
.endr

        .section .note.GNU-stack,"",@progbits
