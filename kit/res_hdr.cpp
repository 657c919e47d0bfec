#include "kit/res_hdr.h"
#include "kit/cpu.h"

bool find_hook_link(farptr myaddr, farptr vect_addr, farptr *link) {
    farptr cell = vect_addr;
    for (unsigned hops = 0; hops <= res_hdr_walk_limit; ++hops) {
        farptr next = far_read<uint32_t>(cell);
        if (next == myaddr) {  // both words equal: no normalisation
            *link = cell;
            return true;
        }
        // `next` is a later program's handler; its header must be genuine
        // before its `prev` is trusted as the next link.
        if (far_read<uint16_t>(far_add(next, res_hdr_sign_offset)) != res_hdr_signature) return false;
        cell = far_add(next, res_hdr_prev_offset);
    }
    return false;
}

bool remove_tsr_vect(farptr myaddr, farptr def_handler, farptr vect_addr) {
    farptr link;
    if (!find_hook_link(myaddr, vect_addr, &link)) return false;
    irq_off guard;
    far_write<uint32_t>(link, def_handler);
    return true;
}
