// PRINTER's INT 1Ch handler: the work on the private stack, then on to the
// previous handler.
#include "kit/resident/entry/handler.inc"

        .code16
        .section .text.printer_tick,"ax"
        .globl printer_tick
printer_tick:
        HANDLER_ENTRY
        SWITCH_TO_PRIVATE_STACK 1f
        calll   printer_work
        SWITCH_BACK
1:      HANDLER_RESTORE
        ljmp    *%cs:printer_prev

        .section .note.GNU-stack,"",@progbits
