// The INT 08h handler of KEYLATER: counts keylater_ticks down and, on the
// tick that reaches 0, stores the key "x" (scan code 2Dh) at the tail of
// the BIOS keyboard buffer (0040:001E to 0040:003D, head at 001A, tail at
// 001C).  Then, and on every tick, it passes the tick on.

        .code16
        .data
        .globl keylater_prev, keylater_ticks
        .balign 2
keylater_prev:
        .long   0
keylater_ticks:
        .word   0

        BUFFER_START = 0x1E
        BUFFER_END = 0x3E
        HEAD = 0x1A
        TAIL = 0x1C
        KEY_X = 0x2D78

        .section .text.keylater_handler,"ax"
        .globl keylater_handler
keylater_handler:
        cmpw    $0, %cs:keylater_ticks
        je      pass_on
        decw    %cs:keylater_ticks
        jnz     pass_on
        pushw   %ds
        pushw   %bx
        pushw   %ax
        movw    $0x40, %ax
        movw    %ax, %ds
        movw    TAIL, %bx
        movw    $KEY_X, (%bx)
        addw    $2, %bx
        cmpw    $BUFFER_END, %bx
        jb      1f
        movw    $BUFFER_START, %bx
1:      cmpw    HEAD, %bx
        je      2f                      // the buffer is full: no key
        movw    %bx, TAIL
2:      popw    %ax
        popw    %bx
        popw    %ds
pass_on:
        ljmp    *%cs:keylater_prev

        .section .note.GNU-stack,"",@progbits
