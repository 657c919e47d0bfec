// MUXCLAIM: a test guest that stays resident on INT 2Dh, behind a hook
// header, and claims multiplex numbers with a signature of its own.
//
//   MUXCLAIM ALL    claims all 256 numbers
//   MUXCLAIM NN     claims number NN (hexadecimal)
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/hooks/res_hdr.h"
#include "kit/machine/vectors.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

extern "C" {
res_hdr claim_hdr = RES_HDR_INIT;
uint8_t claim_all;
uint8_t claim_id;
void claim_handler();
}

extern "C" int main() {
    cmdline args;
    const char *w = args.word();
    int id = w ? hex_byte(w) : -1;
    if (w && same(w, "ALL")) {
        claim_all = 1;
    } else if (id >= 0) {
        claim_id = (uint8_t)id;
    } else {
        printf("usage: MUXCLAIM ALL|NN\n");
        return 2;
    }
    claim_hdr.far_addr = code_address(claim_handler);
    claim_hdr.prev = (int32_t)read_vector(0x2D);
    cli();
    write_vector(0x2D, far_of(&claim_hdr));
    sti();
    printf("claimed %s at %Fp\n", w, far_of(&claim_hdr));
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
