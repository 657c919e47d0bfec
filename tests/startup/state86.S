// STATE86.COM: what a program left behind, on any processor of the family
// (8086 instructions only).  Prints how the previous program ended (DOS
// function 4Dh: AL its exit code, AH the way it ended) and the largest free
// DOS block in paragraphs, with this program shrunk to 1 KiB:
//     exit code FF type 00, largest free block 9D7C paragraphs
// and appends the interrupt vector table (0000:0000, 1024 bytes) to
// IVTS.BIN, one copy per run.  A DOS call that fails (the memory chain
// broken, the file not written) gives "a DOS call failed" and exit code 1.
        .code16
        .arch   i8086
        .text
        .globl _start
        .set    KEPT_PARAS, 0x40        // of the block DOS gave: the PSP, this code and its stack
_start:
        movb    $0x4D, %ah
        int     $0x21
        movw    %ax, %bp                // AH the way, AL the code
        movw    $KEPT_PARAS * 16, %sp   // SS = PSP: the stack moves into what stays
        movb    $0x4A, %ah              // the rest of the block back to DOS
        movw    $KEPT_PARAS, %bx
        int     $0x21
        jc      failed
        movw    $0x4800, %ax
        movw    $0xFFFF, %bx            // more than there is: BX = the largest
        int     $0x21
        movw    %bx, %si
        cmpw    $8, %ax                 // "not enough memory", not a broken chain
        jne     failed

        movw    $text_code, %dx
        call    print
        movw    %bp, %ax
        call    hex_byte
        movw    $text_type, %dx
        call    print
        movw    %bp, %ax
        movb    %ah, %al
        call    hex_byte
        movw    $text_free, %dx
        call    print
        movw    %si, %ax
        xchgb   %al, %ah
        call    hex_byte
        movw    %si, %ax
        call    hex_byte
        movw    $text_end, %dx
        call    print

        movw    $0x3D01, %ax            // open for writing
        movw    $file_name, %dx
        int     $0x21
        jnc     opened
        movb    $0x3C, %ah              // not there yet: create it
        xorw    %cx, %cx
        int     $0x21
        jc      failed
opened: movw    %ax, %bx
        movw    $0x4202, %ax            // to its end
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        jc      failed
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movb    $0x40, %ah
        movw    $0x400, %cx
        xorw    %dx, %dx
        int     $0x21
        popw    %ds
        jc      failed
        cmpw    $0x400, %ax
        jne     failed
        movb    $0x3E, %ah
        int     $0x21
        jc      failed
        movw    $0x4C00, %ax
        int     $0x21
failed: movw    $text_failed, %dx
        call    print
        movw    $0x4C01, %ax
        int     $0x21

// DOS function 09h with the text at DX.
print:  movb    $0x09, %ah
        int     $0x21
        ret

// AL as two hex digits, through DOS function 02h.
hex_byte:
        pushw   %ax
        movb    $4, %cl
        shrb    %cl, %al
        call    hex_digit
        popw    %ax
hex_digit:
        andb    $0x0F, %al
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     1f
        addb    $'A' - '0' - 10, %al
1:      movb    %al, %dl
        movb    $0x02, %ah
        int     $0x21
        ret

text_code:   .ascii "exit code $"
text_type:   .ascii " type $"
text_free:   .ascii ", largest free block $"
text_end:    .ascii " paragraphs\r\n$"
text_failed: .ascii "a DOS call failed\r\n$"
file_name:   .asciz "IVTS.BIN"
