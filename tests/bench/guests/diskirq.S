// DISKIRQ.COM: a file written from inside a hardware interrupt's handler.
// MODE 0: from INT 1Bh, at a Ctrl-Break that comes while the program waits
// outside DOS (IRQ 1 is in service there); 1: from INT 08h before the tick
// goes on to the BIOS (IRQ 0 in service); 2: from INT 08h after the BIOS
// has had the tick and sent its EOI; 3: from INT 1Bh, to the null device.
// The INT 1Bh handler clears the break flag first, so that DOS takes no
// break of its own.  One write: "IRQ\r\n" to DISKIRQ.TXT (NUL for MODE 3),
// then the vectors back and the program ends with code 0.
        .code16
        .text
        .globl _start
_start:
#if MODE == 0 || MODE == 3
        movb    $0x1B, vector
#else
        movb    $0x08, vector
#endif
        movb    vector, %al
        movb    $0x35, %ah
        int     $0x21
        movw    %bx, old
        movw    %es, old+2
        movb    vector, %al
        movb    $0x25, %ah
        movw    $handler, %dx
        int     $0x21
wait:   sti
        hlt
        cmpb    $0, done
        je      wait
        pushw   %ds
        movb    %cs:vector, %al
        movb    $0x25, %ah
        ldsw    %cs:old, %dx
        int     $0x21
        popw    %ds
        movw    $0x4C00, %ax
        int     $0x21

handler:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        pushw   %cs
        popw    %ds
#if MODE == 2
        pushfw
        lcallw  *old
#endif
#if MODE == 0 || MODE == 3
        pushw   %es
        movw    $0x40, %ax
        movw    %ax, %es
        andb    $0x7F, %es:0x71
        popw    %es
#endif
        cmpb    $0, done
        jne     out
        movb    $1, done
#if MODE == 3
        movw    $0x3D01, %ax            // open NUL for writing
#else
        movb    $0x3C, %ah              // create the file
        xorw    %cx, %cx
#endif
        movw    $name, %dx
        int     $0x21
        jc      out
        movw    %ax, %bx
        movb    $0x40, %ah
        movw    $5, %cx
        movw    $text, %dx
        int     $0x21
        movb    $0x3E, %ah
        int     $0x21
out:
#if MODE == 1
        pushfw
        lcallw  *old
#endif
        popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        iretw

old:    .long 0
vector: .byte 0
done:   .byte 0
#if MODE == 3
name:   .asciz "NUL"
#else
name:   .asciz "DISKIRQ.TXT"
#endif
text:   .ascii "IRQ\r\n"
