// CHAINS VV...: prints the handler chain of each vector, following hook
// headers (those that carry the signature) from the slot onward.
#include "kit/transient/io/console.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/hooks/res_hdr.h"
#include "kit/machine/vectors.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    cmdline args;
    for (const char *w; (w = args.word());) {
        int v = hex_byte(w);
        if (v < 0) continue;
        farptr p = read_vector((uint8_t)v);
        printf("%X: %Fp", v, p);
        for (unsigned hops = 0; hops < res_hdr_walk_limit; ++hops) {
            if (far_read<uint16_t>(far_add(p, res_hdr_sign_offset)) != res_hdr_signature) break;
            p = far_read<uint32_t>(far_add(p, res_hdr_prev_offset));
            printf(" -> %Fp", p);
        }
        printf("\n");
    }
    return 0;
}
