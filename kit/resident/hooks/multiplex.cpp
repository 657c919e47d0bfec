#include "kit/resident/hooks/multiplex.h"
#include "kit/resident/hooks/resident_program.h"
#include "kit/machine/vectors.h"

extern "C" {
uint8_t myid;
farptr sign;
res_hdr int2dh_hdr = RES_HDR_INIT;
uint32_t myaddr2d;
}

namespace {

// The cell that led to one of our headers leads past it: one 32-bit store.
__attribute__((noinline)) void relink(farptr cell, farptr prev) { far_write<uint32_t>(cell, prev); }

}  // namespace

// Interrupts are disabled from the INT instruction until the hooks are out,
// so no tick and no break can run one of our handlers half way through the
// checks and the writes (and no timer handler can put a hook back in
// between).  Only the DOS calls of the release may enable them again.
uint8_t multiplex_uninstall() {
    const resident_program &p = this_program;
    farptr link2d, link_second;
    // Both hooks must be reachable before either is touched: a chain broken by
    // a program that hooked without a header leaves everything as it is.
    if (!find_hook_link(myaddr2d, vector_slot(multiplex_vector), &link2d) ||
        !find_hook_link(*p.second_addr, vector_slot(p.second_vector), &link_second))
        return multiplex_failed;

    // Interrupts are still disabled: no handler sees one hook out and the
    // other in.
    relink(link2d, (farptr)int2dh_hdr.prev);
    relink(link_second, (farptr)p.second_hdr->prev);
    if (p.on_unload) p.on_unload();

    // int2dh gives the memory back on this reply.
    return multiplex_yes;
}
