// MEMFIG: prints the kit's three memory figures, and its stack pointer.
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"

KIT_MEMORY(2048, 1024);

extern "C" int main() {
    printf("%u %lu %u %u\n", coreleft(), farcoreleft(), biosmemory(), stack_pointer());
    return 0;
}
