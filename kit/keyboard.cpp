#include "kit/keyboard.h"
#include "kit/regs.h"

int getch() {
    regs r = regs_for_call();
    r.ah = 0x07;
    dos_call(r);
    return r.al;
}
