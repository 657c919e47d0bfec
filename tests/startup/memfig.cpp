// MEMFIG: prints the kit's three memory figures, and its stack pointer.
#include "kit/cpu.h"
#include "kit/dos.h"
#include "kit/memory.h"
#include "kit/print.h"

KIT_MEMORY(2048, 1024);

extern "C" int main() {
    printf("%u %lu %u %u\n", coreleft(), farcoreleft(), biosmemory(), stack_pointer());
    return 0;
}
