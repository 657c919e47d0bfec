// NULDEV.COM: the null device through the handle functions.  Creates "NUL"
// and writes 4 bytes to it, asks IOCTL 00h what the handle is, opens
// "C:\NUL.TXT" (a device name with an extension) and reads from it, and
// prints each result as hex words: carry (0 or 1), then AX (and DX):
//   create C AX / write C AX / ioctl C DX / open C / read C AX
        .code16
        .text
        .globl _start
_start:
        movw    $create_text, %dx
        call    say
        movb    $0x3C, %ah              // create NUL, no attributes
        xorw    %cx, %cx
        movw    $nul, %dx
        int     $0x21
        movw    %ax, handle
        call    result

        movw    $write_text, %dx
        call    say
        movb    $0x40, %ah              // write 4 bytes
        movw    handle, %bx
        movw    $4, %cx
        movw    $nul, %dx
        int     $0x21
        call    result

        movw    $ioctl_text, %dx
        call    say
        movw    $0x4400, %ax            // device information into DX
        movw    handle, %bx
        int     $0x21
        movw    %dx, %ax
        call    result

        movb    $0x3E, %ah              // close it
        movw    handle, %bx
        int     $0x21

        movw    $open_text, %dx
        call    say
        movw    $0x3D00, %ax            // open C:\NUL.TXT for reading
        movw    $nul_txt, %dx
        int     $0x21
        movw    %ax, handle
        sbbw    %ax, %ax                // print only the carry: the handle number may differ
        negw    %ax
        call    word
        call    newline

        movw    $read_text, %dx
        call    say
        movb    $0x3F, %ah              // read 8 bytes
        movw    handle, %bx
        movw    $8, %cx
        movw    $buffer, %dx
        int     $0x21
        call    result

        movw    $0x4C00, %ax
        int     $0x21

// Prints the carry as a word, then AX, and ends the line.
result: pushw   %ax
        sbbw    %ax, %ax
        negw    %ax
        call    word
        popw    %ax
        call    word
newline:
        movw    $crlf, %dx
say:    movb    $0x09, %ah
        int     $0x21
        ret

// Prints AX as four hex digits and a space.
word:   movw    $digits, %di
        movw    $4, %cx
1:      rolw    $4, %ax
        movb    %al, %bl
        andb    $0x0F, %bl
        addb    $'0', %bl
        cmpb    $'9', %bl
        jbe     2f
        addb    $'A' - '9' - 1, %bl
2:      movb    %bl, (%di)
        incw    %di
        loop    1b
        pushw   %ax
        movw    $digits, %dx
        call    say
        popw    %ax
        ret

nul:         .asciz "NUL"
nul_txt:     .asciz "C:\\NUL.TXT"
create_text: .ascii "create $"
write_text:  .ascii "write $"
ioctl_text:  .ascii "ioctl $"
open_text:   .ascii "open $"
read_text:   .ascii "read $"
crlf:        .ascii "\r\n$"
digits:      .ascii "0000 $"
handle:      .word 0
buffer:      .space 8
