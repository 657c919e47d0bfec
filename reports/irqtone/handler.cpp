// What Handler does on its private stack: announces itself on the screen,
// sounds 12000 Hz for 5 seconds and says that it is done.
//
// The texts go to the screen through the BIOS at the cursor and no DOS
// call is made: the interrupt may come while DOS is busy, and the layout
// (the column of "...DONE") assumes the screen.
#include "reports/irqtone/irqtone.h"
#include "kit/resident/sound/clock.h"
#include "kit/resident/print/screen.h"
#include "kit/machine/cpu.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/resident/sound/speaker.h"

// Handler saves the interrupted registers here (40 bytes), and every
// interrupt taken while it runs lands here too.  Measured on the bench (the
// figures target, tests/figures): 98 bytes at the deepest, one INT 73h with
// tickhorn's ticks during the tone.  On top of that a margin of 128 bytes
// for what a real BIOS lets in where the bench's does not: its video
// service enables interrupts (the texts go out through it, so the printing
// path is open to them too), and a keyboard interrupt (about 18 bytes of
// registers, INT 15h's key hook and on Ctrl-Break INT 1Bh's handler) with a
// timer tick nested in it (the BIOS's 6 bytes, INT 1Ch and the timer hooks
// of other programs) and a disk interrupt takes about 110.  228 bytes in
// all (226 rounded up to whole double words); the first 160 of them are the
// tail of the PSP, which the resident part keeps anyway.  A deeper path
// must grow it.
KIT_PRIVATE_STACK_FROM_PSP(228);

extern "C" {
farptr Int73 = 0;
SREGS stSregs = {0, 0, 0, 0};
}

namespace {

constexpr unsigned tone_hz = 12000;
constexpr unsigned tone_ms = 5000;

}  // namespace

// Entered with interrupts disabled; returns with them disabled, and
// Handler enables them before it passes the interrupt on.
extern "C" void handler_steps() {
    cli();
    show("\nHANDLER\t\t");
    const int16_t iXplace = wherex();  // where the tone's texts begin
    show("...RUNNiNG\n");
    sti();  // other interrupts, the timer tick among them, run during the tone
    sound(tone_hz);
    delay(tone_ms);
    nosound();
    cli();
    gotoxy(iXplace, wherey());  // "...DONE" under "...RUNNiNG"
    show("...DONE\n");
}
