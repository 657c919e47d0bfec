// PROBE XXXX [1B]: raises INT 2Dh (INT 1Bh with "1B") once with AX = XXXX
// (hexadecimal) and every other register set to a pattern (probe_call.S); a
// bench test stops it right before and right after the INT to compare the
// registers.
#include "kit/transient/start/memory.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

extern "C" void probe_int2dh(uint16_t ax);
extern "C" void probe_int1bh(uint16_t ax);

extern "C" int main() {
    cmdline args;
    const char *w = args.word();
    long ax = w ? hex_value(w, 4) : -1;
    if (ax < 0) return 2;
    const char *n = args.word();
    if (!n) probe_int2dh((uint16_t)ax);
    else if (n[0] == '1' && (n[1] == 'B' || n[1] == 'b') && !n[2]) probe_int1bh((uint16_t)ax);
    else return 2;
    return 0;
}
