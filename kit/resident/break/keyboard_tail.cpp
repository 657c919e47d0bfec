#include "kit/resident/break/keyboard_tail.h"

#include "kit/machine/cpu.h"
#include "kit/resident/break/break_guard.h"
#include "kit/resident/break/dos_busy.h"
#include "kit/resident/print/handler_print.h"

extern "C" {
res_hdr int09h_hdr = RES_HDR_INIT;

void keyboard_tail_work() {
    // DOS was free at the break, and nothing has called it since; should it
    // be busy all the same, the line goes to the screen, not lost.
    const bool busy = dos_guard_on_unless_busy();
    const uint8_t kept_flag = hide_break_flag();
    sti();
    write_kept_text(busy);
    cli();
    show_break_flag(kept_flag);
    dos_guard_off(busy);
}
}
