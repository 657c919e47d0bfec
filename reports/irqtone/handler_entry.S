// Handler: irqtone's INT 73h handler, for the request line 11 and for the
// INT 73h instruction alike.
//
// It saves every register, loads DS and ES from stSregs, runs its texts and
// tone on the private stack (handler_steps), and then, back on the
// interrupted stack with interrupts enabled, calls the previous handler as
// an interrupt would.  That handler acknowledges the interrupt controllers;
// Handler sends no end-of-interrupt of its own.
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

#include "kit/handler.inc"

        SREGS_ES = 0
        SREGS_DS = 6

        PIC_MASTER = 0x20
        PIC_SLAVE = 0xA0
        READ_ISR = 0x0B                 // OCW3: the next read gives the in-service register
        READ_IRR = 0x0A                 // OCW3: back to the request register
        LINE_11 = 0x08                  // input 3 of the slave
        EOI = 0x20

        .code16
        .section .text.Handler,"ax"
        .globl Handler
        .type Handler, @function
Handler:
        pushfw                          // the flags as entered, for the way straight on
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK nested
        movw    stSregs + SREGS_DS, %ds
        movw    stSregs + SREGS_ES, %es
        calll   handler_steps
        SWITCH_BACK
        sti
        cmpl    $0, %cs:Int73
        je      1f
        pushfw
        lcallw  *%cs:Int73
        jmp     2f
1:      callw   end_line_11
2:      HANDLER_RESTORE
        popfw
        iret

nested:
        cmpl    $0, %cs:Int73
        je      3f
        HANDLER_RESTORE
        popfw                           // the busy test changed the arithmetic flags
        ljmp    *%cs:Int73
3:      callw   end_line_11
        HANDLER_RESTORE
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

        .section .note.GNU-stack,"",@progbits
