// CRIT.COM: opens a file on drive A:, which has no diskette.  With letters
// in its command tail it first hooks INT 24h with a handler that gives one
// answer per critical error, in the order of the letters (I ignore, R retry,
// A abort, F fail; F once they run out; N: open the file again from inside
// the handler, note how that ends, then fail); with none, DOS's own handler
// answers.  The handler notes what DOS raised it with.  Exits with code 0.
        .code16
        .text
        .globl _start
_start: jmp     main

        .org    0x10            // at 0110h, read by the tests:
count:    .byte 0               // 0110: INT 24h calls
first_ah: .byte 0               // 0111: AH, AL and DI's low byte at the first
first_al: .byte 0               // 0112
first_di: .byte 0               // 0113
crit:     .byte 0xFF            // 0114: the critical-error flag (the byte below InDOS) then
in_dos:   .byte 0xFF            // 0115: InDOS then
carry:    .byte 0xFF            // 0116: CF after the open (0 or 1)
error:    .word 0xFFFF          // 0117: AX after the open
n_carry:  .byte 0xFF            // 0119: CF after the open from inside the handler
n_error:  .word 0xFFFF          // 011A: and AX
indos:    .long 0
next:     .word 0x82            // the next answer letter in the command tail
name:     .asciz "A:\\DATA.TXT"

main:
        movb    $0x34, %ah
        int     $0x21
        movw    %bx, indos
        movw    %es, indos+2
        cmpb    $0, 0x80
        je      open
        movw    $0x2524, %ax
        movw    $handler, %dx
        int     $0x21
open:   movw    $0x3D00, %ax
        movw    $name, %dx
        int     $0x21
        movb    $0, carry
        jnc     1f
        movb    $1, carry
1:      movw    %ax, error
        movw    $0x4C00, %ax
        int     $0x21

handler:
        pushw   %bx
        pushw   %ds
        pushw   %es
        pushw   %cs
        popw    %ds
        incb    count
        cmpb    $1, count
        jne     answer
        movb    %ah, first_ah
        movb    %al, first_al
        movw    %di, %bx
        movb    %bl, first_di
        lesw    indos, %bx
        movb    %es:(%bx), %al
        movb    %al, in_dos
        movb    %es:-1(%bx), %al
        movb    %al, crit
answer: movw    next, %bx
        movb    (%bx), %ah
        movb    $3, %al                 // F, or no letters left
        cmpb    $0x0D, %ah
        je      done
        incw    next
        movb    $0, %al
        cmpb    $'I', %ah
        je      done
        movb    $1, %al
        cmpb    $'R', %ah
        je      done
        movb    $2, %al
        cmpb    $'A', %ah
        je      done
        cmpb    $'N', %ah
        jne     fail
        pushw   %dx
        movw    $0x3D00, %ax
        movw    $name, %dx
        int     $0x21
        popw    %dx
        movb    $0, n_carry
        jnc     1f
        movb    $1, n_carry
1:      movw    %ax, n_error
fail:   movb    $3, %al
done:   popw    %es
        popw    %ds
        popw    %bx
        iretw
