// kit_way_out: DOS continues here after it has ended the program, whatever
// ended it (kit/transient/start/way_out.h).  The program's memory has gone back to DOS but
// nothing has run in it yet; SS:SP is the parent's stack and the registers
// are whatever DOS left.  So this runs no compiled code, keeps every
// register, and uses the parent's stack only for what it saves.

        .code16
        .section .text.kit_way_out,"ax"
        .globl kit_way_out
        .type kit_way_out, @function
kit_way_out:
        pushfw
        pushal
        pushw   %ds
        pushw   %es
        pushw   %cs                     // our data: code, data and stack share one segment
        popw    %ds
        xorw    %ax, %ax
        movw    %ax, %es                // the vector table
        cld
        cli
        movzbw  way_out_count, %cx      // newest first: the oldest value wins
        jcxz    2f
1:      movw    %cx, %si
        decw    %si
        movw    %si, %bx
        shlw    $1, %bx
        movw    way_out_slots(%bx), %di
        shlw    $1, %bx
        movl    way_out_values(%bx), %eax
        movl    %eax, %es:(%di)         // one 32-bit store per slot
        loop    1b
2:      movl    way_out_terminate, %eax
        movl    %eax, %es:4*0x22        // DOS took INT 22h from our PSP
        cmpb    $0, speaker_sounded
        je      3f
        inb     $0x61, %al              // the speaker off: gate and data bits
        andb    $0xFC, %al
        outb    %al, $0x61
3:      popw    %es
        popw    %ds
        popal
        popfw
        ljmpw   *%cs:way_out_terminate
        .size kit_way_out, .-kit_way_out

        .section .note.GNU-stack,"",@progbits
