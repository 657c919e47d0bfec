// EXITINFO: a test guest that prints the INT 08h vector and how the
// previous program ended (DOS function 4Dh: AL its exit code, AH the way:
// 0 normal, 1 Ctrl-C, 2 critical error, 3 resident).
#include "kit/transient/io/console.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/regs.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 2048);

extern "C" int main() {
    regs r = regs_for_call();
    r.ah = 0x4D;
    dos_call(r);
    printf("INT 08h %Fp, last exit code %u type %u\n", read_vector(0x08), (unsigned)r.al, (unsigned)r.ah);
    return 0;
}
