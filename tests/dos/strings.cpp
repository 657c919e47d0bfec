// memcpy, memmove, memset, memcmp and strlen.  Run as STRINGS.COM > STRINGS.TXT.
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/resident/print/string.h"

KIT_MEMORY(0, 1024);

namespace {

char buf[9];

void reset() { memcpy(buf, "12345678", 9); }

// The sign of a comparison result: -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" int main() {
    reset();
    printf("memcpy: %s, returns dst: %d\n", buf, memcpy(buf, buf, 0) == buf);
    memmove(buf + 2, buf, 5);  // overlapping, destination above the source
    printf("memmove up: %s\n", buf);
    reset();
    memmove(buf, buf + 2, 5);  // overlapping, destination below the source
    printf("memmove down: %s\n", buf);
    reset();
    printf("memset returns dst: %d, ", memset(buf + 1, 0x141, 3) == buf + 1);  // the low byte, 'A'
    printf("memset: %s\n", buf);
    const unsigned char high[] = {0x80}, low[] = {0x01};
    printf("memcmp: %d %d %d %d %d\n", sign(memcmp("abc", "abd", 3)), sign(memcmp("abd", "abc", 3)),
           sign(memcmp("abc", "abd", 2)), sign(memcmp(high, low, 1)), sign(memcmp("a", "b", 0)));
    printf("strlen: %u %u\n", (unsigned)strlen(""), (unsigned)strlen("hello"));
    return 0;
}
