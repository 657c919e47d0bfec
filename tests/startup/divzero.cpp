// DIVZERO: divides by zero, which the start-up's INT 00h stop must catch:
// a message, the vectors it took over put back, and the program ended.
#include "kit/transient/io/console.h"
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    printf("dividing\n");
    volatile unsigned zero = 0;
    volatile unsigned q = 100u / zero;
    printf("not reached %u\n", q);
    return 0;
}
