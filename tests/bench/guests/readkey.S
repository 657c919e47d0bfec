// READKEY.COM: reads one key through DOS function FUNCTION (07h: no Ctrl-C
// check, 08h: checked), leaving INT 23h as DOS set it, and exits with the
// key as its code.
        .code16
        .text
        .globl _start
_start:
        movb    $FUNCTION, %ah
        int     $0x21
        movb    $0x4C, %ah
        int     $0x21
