// What Handler does on its private stack: announces itself on the screen,
// sounds 12000 Hz for 5 seconds and says that it is done.
//
// The texts go to the screen through the BIOS at the cursor and no DOS
// call is made: the interrupt may come while DOS is busy, and the layout
// (the column of "...DONE") assumes the screen.
#include "reports/irqtone/irqtone.h"
#include "kit/clock.h"
#include "kit/console.h"
#include "kit/cpu.h"
#include "kit/handler_print.h"
#include "kit/private_stack.h"
#include "kit/speaker.h"

// Handler's own frames and the interrupts taken during the tone, which land
// on this stack: 270 bytes at the deepest on the bench with tickhorn's
// ticks (the figures target, tests/figures), and room for the handlers of other
// resident programs in those chains.
KIT_PRIVATE_STACK(512);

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
    screen_print("\nHANDLER\t\t");
    const int iXplace = wherex();  // where the tone's texts begin
    screen_print("...RUNNiNG\n");
    sti();  // other interrupts, the timer tick among them, run during the tone
    sound(tone_hz);
    delay(tone_ms);
    nosound();
    cli();
    gotoxy(iXplace, wherey());  // "...DONE" under "...RUNNiNG"
    screen_print("...DONE\n");
}
