// void call_handler(farptr handler)
//
// Calls an interrupt handler the way an interrupt would: FLAGS pushed, then a
// far call, so that the handler's IRET comes back here with the flags as they
// were.  Compiled code calls it to pass an interrupt on to the previous
// handler.  Written as .code16: in compiled code pushf and lcall would be the
// 32-bit forms, which do not match a 16-bit interrupt frame.  The handler may
// have been written without regard to the upper halves of 32-bit registers,
// so all of them are kept across the call.  The argument comes in EAX, as
// compiled code passes the first one (-mregparm=3).

        .code16
        .section .text.call_handler,"ax"
        .globl call_handler
        .type call_handler, @function
call_handler:
        pushal
        pushfw
        lcallw  *30(%esp)       // the argument: EAX, above the flags (2) in the pushal frame (28)
        popal
        retl
        .size call_handler, .-call_handler

        .section .note.GNU-stack,"",@progbits
