#include "kit/transient/io/keyboard.h"
#include "kit/machine/regs.h"

int getch() {
    regs r = regs_for_call();
    r.ah = 0x07;
    dos_call(r);
    return r.al;
}

int getkey() {
    const int key = getch();
    if (key == 0) getch();  // the scan code of an extended key
    return key;
}
