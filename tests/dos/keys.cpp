// getch from a redirected key file: prints each code it reads in hex until
// it reads "q".  Run as KEYS.COM < KEYS.TXT > KEYS.OUT.
#include "kit/transient/io/keyboard.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    int key;
    do {
        key = getch();
        printf("%.2X ", key);
    } while (key != 'q');
    printf("\n");
    return 0;
}
