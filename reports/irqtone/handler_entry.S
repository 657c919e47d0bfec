// Handler: irqtone's INT 73h handler, for the request line 11 and for the
// INT 73h instruction alike.
//
// It switches to the private stack first and saves every register there,
// loads DS and ES from stSregs and runs its texts and tone
// (handler_steps).  Then, with every register restored, back on the
// interrupted stack and with interrupts enabled, it goes on to the previous
// handler with a far jump, so that the previous handler's IRET returns to
// the interrupted program: the call and return that an interrupt call
// would add change nothing the interrupted program sees.  That handler
// acknowledges the interrupt controllers; Handler sends no end-of-interrupt
// of its own.  The interrupted stack gets nothing beyond its INT frame but
// the flags, and on the way without a previous handler AX and a near
// return: 6 bytes at most.
//
// An INT 73h that comes while an activation holds the private stack (the
// tone runs with interrupts enabled, and a handler of another interrupt
// may raise INT 73h then) goes straight on to the previous handler with
// every register and flag as it came; the running activation is not
// disturbed.
//
// Some BIOSes leave the vector of an unused request line at 0000:0000
// (dosbox does for INT 73h).  With no previous handler to call, Handler
// ends the request itself, as a BIOS's default handler would: an
// end-of-interrupt to both controllers when line 11 is in service.

#include "kit/resident/entry/handler.inc"
#include "kit/resident/entry/stack_first.inc"

        SREGS_ES = 0
        SREGS_DS = 6

        PIC_MASTER = 0x20
        PIC_SLAVE = 0xA0
        READ_ISR = 0x0B                 // OCW3: the next read gives the in-service register
        READ_IRR = 0x0A                 // OCW3: back to the request register
        LINE_11 = 0x08                  // input 3 of the slave
        EOI = 0x20

        VIDEO = 0x10                    // BIOS video service
        TELETYPE = 0x0E                 // AH: write AL at the cursor and advance it
        READ_CURSOR = 0x03              // AH: DL the cursor's column (from 0), DH its row
        TAB_WIDTH = 8

        .code16
        .section .text.Handler,"ax"
        .globl Handler
        .type Handler, @function
Handler:
        pushfw                          // the flags as entered, for the way straight on
        cmpb    $0, %cs:private_stack_busy
        jne     pass_on
        popfw
        SWITCH_FIRST_TO_PRIVATE_STACK
        HANDLER_ENTRY
        movw    stSregs + SREGS_DS, %ds
        movw    stSregs + SREGS_ES, %es
        cld
        calll   handler_steps           // returns with interrupts disabled
        HANDLER_RESTORE
        SWITCH_BACK_FROM_PRIVATE_STACK
        sti                             // the previous handler runs with interrupts enabled
        pushfw

// Every register as the interrupt left it, and the flags to enter the
// previous handler with on the stack: the previous handler continues as if
// entered from the vector, and its IRET returns to the interrupted program.
pass_on:
        cmpl    $0, %cs:Int73
        je      end_request
        popfw                           // the busy test changed the arithmetic flags
        ljmp    *%cs:Int73
end_request:
        pushw   %ax
        callw   end_line_11
        popw    %ax
        popfw
        iret
        .size Handler, .-Handler

// The end of a request on line 11, if it is in service.  Changes AL.
        .type end_line_11, @function
end_line_11:
        cli
        movb    $READ_ISR, %al
        outb    %al, $PIC_SLAVE
        inb     $PIC_SLAVE, %al
        testb   $LINE_11, %al
        movb    $READ_IRR, %al
        outb    %al, $PIC_SLAVE
        jz      4f
        movb    $EOI, %al
        outb    %al, $PIC_SLAVE
        outb    %al, $PIC_MASTER
4:      retw
        .size end_line_11, .-end_line_11

// show(text): the NUL-ended text at DS:AX through the BIOS teletype at the
// cursor of page 0, a character at a time: "\n" as CR LF, and a TAB as
// spaces up to the next column that is a multiple of 8 (columns from 0), as
// the console device does; the BIOS would show it as a glyph.  Called from
// compiled code (handler_steps); it gives every 32-bit register back as it
// found it.  Only the segment registers are sure to come back from the BIOS
// as they went in (BIOSes that lose BP when the teletype scrolls are
// known), so each call keeps what this loop holds, SI.
        .globl show
        .type show, @function
show:
        pushal
        movw    %ax, %si
next_character:
        lodsb
        cmpb    $'\n', %al
        jbe     control                 // the end, a TAB, a new line or another below LF
1:      callw   teletype
        jmp     next_character
control:
        je      new_line
        testb   %al, %al
        jz      shown
        cmpb    $'\t', %al
        jne     1b
to_tab_stop:
        movb    $' ', %al
        callw   teletype
        movb    $READ_CURSOR, %ah
        callw   video
        testb   $TAB_WIDTH - 1, %dl
        jnz     to_tab_stop
        jmp     next_character
new_line:
        movb    $'\r', %al
        callw   teletype
        movb    $'\n', %al
        jmp     1b
shown:
        popal
        retl
        .size show, .-show

// INT 10h with AH the function (teletype: AL the character) and BH page 0.
// Keeps SI and EBP.
        .type teletype, @function
teletype:
        movb    $TELETYPE, %ah
video:
        pushw   %si
        pushl   %ebp
        xorb    %bh, %bh
        int     $VIDEO
        popl    %ebp
        popw    %si
        retw
        .size teletype, .-teletype

        .section .note.GNU-stack,"",@progbits
