// PRINTER: stays resident on INT 1Ch and, on the fifth tick after it was
// installed, prints one line from the handler through handler_printf.  It
// is installed with its output redirected, so printf's choice for the
// installer (a buffered file) must not be what the handler uses.  On the
// sixth tick it prints a line longer than the line buffer, with TABs in both
// pieces, through screen_printf.
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/resident/print/handler_print.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);
KIT_PRIVATE_STACK(256);

extern "C" {
farptr printer_prev;
uint16_t printer_countdown = 6;
void printer_tick();

void printer_work() {
    if (!printer_countdown) return;
    --printer_countdown;
    if (printer_countdown == 1) handler_printf("printed from INT 1Ch\n");
    // 64 bytes, then a TAB one column short of a tab column and an end.
    if (printer_countdown == 0) screen_printf("\tA%s\t%c\n", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 'Z');
}
}

extern char __mem_paras[];

extern "C" int main() {
    printer_prev = read_vector(0x1C);
    arm_private_stack();
    cli();
    write_vector(0x1C, code_address(printer_tick));
    sti();
    printf("installed\n");
    keep(0, (uint16_t)(uintptr_t)__mem_paras);
}
