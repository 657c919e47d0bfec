// regsnap's INT 23h work, on the private stack (int23h.S): the date line,
// then the tone.
#include "reports/regsnap/regsnap.h"
#include "kit/resident/break/date_tone.h"
#include "kit/resident/entry/private_stack.h"

// int23h_work down to the DOS write of the date line and the time polled
// during the tone: 138 bytes at the deepest on the bench (the figures
// target, tests/figures); the rest is room for a DOS that saves more on the
// caller's stack, and for the interrupts it lets in meanwhile.
KIT_PRIVATE_STACK(1024);

extern "C" void int23h_work() {
    date a;
    date_and_tone<regsnap_date_tone>(&a, date_format);
}
