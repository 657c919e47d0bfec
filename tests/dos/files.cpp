// fopen, fread, fseek and fclose on SAMPLE.BIN, whose 20 bytes are
// "0123456789", CR LF, 1Ah, 00h and "ABCDEF".  Run as FILES.COM > FILES.TXT.
#include "kit/transient/io/file.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"

KIT_MEMORY(0, 1024);

namespace {

uint8_t buf[12];

// Fills the buffer with EEh, reads into it and shows the result and the
// first `show` bytes of the buffer.
void read_and_show(const char *what, FILE *f, size_t size, size_t n, int show) {
    for (uint8_t &b : buf) b = 0xEE;
    printf("%s: %u items:", what, (unsigned)fread(buf, size, n, f));
    for (int i = 0; i < show; ++i) printf(" %.2X", buf[i]);
    printf("\n");
}

const char *null_or_not(const FILE *f) { return f ? "opened" : "null"; }

}  // namespace

extern "C" int main() {
    FILE *f = fopen("SAMPLE.BIN", "rb");
    printf("open: %s\n", null_or_not(f));
    read_and_show("3 of 4", f, 4, 3, 12);
    printf("seek 10: %d\n", fseek(f, 10, 0));
    read_and_show("4 of 1", f, 1, 4, 4);  // CR LF, 1Ah, 00h: no translation
    printf("seek 14: %d\n", fseek(f, 14, 0));
    read_and_show("2 of 4", f, 4, 2, 8);  // 6 bytes left: 1 whole item
    read_and_show("at end", f, 1, 4, 1);
    printf("seek 100: %d\n", fseek(f, 100, 0));
    read_and_show("past end", f, 1, 1, 1);
    printf("seek -1: %d\n", fseek(f, -1, 0));
    printf("seek whence 1: %d\n", fseek(f, 0, 1));
    fseek(f, 0, 0);
    uint16_t word = 0;
    const size_t words = fread(&word, 2, 1, f);
    printf("word at 0: %u item, %.4X\n", (unsigned)words, word);  // low byte first
    printf("close: %d\n", fclose(f));
    printf("close again: %d\n", fclose(f));
    read_and_show("closed", f, 1, 1, 1);

    printf("missing: %s\n", null_or_not(fopen("MISSING.BIN", "rb")));
    printf("modes r, rt, wb, rb+: %s %s %s %s\n", null_or_not(fopen("SAMPLE.BIN", "r")),
           null_or_not(fopen("SAMPLE.BIN", "rt")), null_or_not(fopen("SAMPLE.BIN", "wb")),
           null_or_not(fopen("SAMPLE.BIN", "rb+")));

    FILE *open[5];
    for (FILE *&g : open) g = fopen("SAMPLE.BIN", "rb");
    printf("five at once: %s %s %s %s %s\n", null_or_not(open[0]), null_or_not(open[1]), null_or_not(open[2]),
           null_or_not(open[3]), null_or_not(open[4]));
    for (FILE *g : open)
        if (g) fclose(g);
    f = fopen("SAMPLE.BIN", "rb");
    printf("after closing: %s\n", null_or_not(f));
    fclose(f);
    return 0;
}
