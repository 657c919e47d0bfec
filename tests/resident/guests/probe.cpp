// PROBE XXXX: raises INT 2Dh once with AX = XXXX (hexadecimal) and every
// other register set to a pattern (probe_call.S); a bench test stops it
// right before and right after the INT to compare the registers.
#include "kit/memory.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

extern "C" void probe_int2dh(uint16_t ax);

extern "C" int main() {
    cmdline args;
    const char *w = args.word();
    long ax = w ? hex_value(w, 4) : -1;
    if (ax < 0) return 2;
    probe_int2dh((uint16_t)ax);
    return 0;
}
