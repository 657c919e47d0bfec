// printf and puts into a redirected file: CR LF for "\n", the 512-byte
// buffer filled and written out across a CR LF pair, and the rest of the
// buffer written at exit.  Run as PRFILE.COM > PRFILE.TXT.
#include "kit/machine/farptr.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    // 27 lines of 17 characters and CR LF: the CR of the last one is byte
    // 511 of the file, its LF the first byte of the second buffer.
    for (int line = 1; line <= 27; ++line) printf("line %.2d ---------\n", line);

    // Every directive once, with the arguments as 32-bit stack slots.
    printf("%d %d %d %u\n", -32768, 65535, 32767, 65535u);
    printf("%lu %lu\n", 4294967295ul, 100000ul);
    printf("[%8X] [%.4X] [%X] [%.4X]\n", 0x1Fu, 0u, 0xABCDu, 0x80u);
    printf("%.2d.%.2d.%.4d %.2d\n", 5, 3, 1996, -5);
    printf("%c%c %s %s\n", 'M', 'Z', "text", (const char *)0);
    printf("%Fp %Fp\n", make_far(0, 1), make_far(0xB800, 0x0F00));
    const int n = printf("100%%\tTAB\n");
    printf("%d\n", n);
    puts("puts line");
    return 0;  // the last, partly filled buffer goes out at exit
}
