// The stack check: this file is compiled with -finstrument-functions, so
// each function below calls __cyg_profile_func_enter on entry.  A recursion
// well within the stack runs through; a runaway one is stopped with
// "Stack overflow!" before it reaches the program's data.
// Run as STACKCHK.COM > STACK.TXT.
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"

KIT_MEMORY(1024, 4096);

namespace {

// Each level keeps about 100 bytes of stack; the volatile array and the use
// of the result after the call stop the compiler from turning the recursion
// into a loop.
int descend(int depth, int limit) {
    volatile char frame[64];
    frame[0] = (char)depth;
    if (depth == 20) printf("depth 20 reached\n");
    if (depth == limit) return frame[0];
    return descend(depth + 1, limit) + frame[0];
}

}  // namespace

extern "C" int main() {
    printf("shallow: %d\n", descend(1, 20));  // 1 + 2 + ... + 20 = 210
    descend(1, 30000);                           // never returns
    printf("not reached\n");
    return 0;
}
