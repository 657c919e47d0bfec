/*
 * Prints two lines through stdout_write and exits with code 7.
 */
#include "kit/transient/io/stdout.h"
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    static const char text[] = "hello\nworld\n";
    stdout_write(text, sizeof text - 1);
    return 7;
}
