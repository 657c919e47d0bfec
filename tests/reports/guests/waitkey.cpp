// WAITKEY: a test guest that prints a line, waits for one key in DOS
// function 07h (so that an interrupt taken meanwhile finds DOS busy) and
// prints the key it got.
#include "kit/transient/io/console.h"
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 2048);

extern "C" int main() {
    printf("waiting\n");
    const int key = getch();
    printf("got %c\n", key);
    return 0;
}
