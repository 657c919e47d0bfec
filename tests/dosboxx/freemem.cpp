// FREEMEM: prints the largest block of memory DOS has free (function 48h
// asked for FFFFh paragraphs answers with the largest there is).  Run before
// and after a resident program comes and goes, the two lines must agree.
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/machine/regs.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    regs r = regs_for_call();
    r.ah = 0x48;
    r.bx = 0xFFFF;
    dos_call(r);
    if (!r.carry()) {
        printf("FREEMEM: DOS gave FFFFh paragraphs\n");
        return 1;
    }
    printf("largest free block: %u paragraphs\n", r.bx);
    return 0;
}
