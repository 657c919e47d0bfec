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

#include "kit/handler.inc"
#include "kit/stack_first.inc"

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

        .section .note.GNU-stack,"",@progbits
