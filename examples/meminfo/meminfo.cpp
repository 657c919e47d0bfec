// MEMINFO: prints the memory the BIOS reports, the largest free block of
// DOS memory and where the INT 1Ch vector leads, then ends with exit code 0.
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    printf("BIOS memory: %u KB\n", biosmemory());
    printf("Largest free DOS block: %u paragraphs\n", largest_free_block());
    printf("INT 1Ch leads to %Fp\n", read_vector(0x1C));
    return 0;
}
