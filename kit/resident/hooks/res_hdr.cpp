#include "kit/resident/hooks/res_hdr.h"
#include "kit/machine/cpu.h"

namespace {

// A far address and its two words, for stepping the offset alone.
union far_words {
    farptr p;
    struct {
        uint16_t off, seg;
    };
};

}  // namespace

bool starts_hook_header(farptr p) { return far_read<uint16_t>(far_add(p, res_hdr_sign_offset)) == res_hdr_signature; }

bool find_hook_link(farptr myaddr, farptr vect_addr, farptr *link) {
    far_words cell{vect_addr};
    for (uint8_t hops = res_hdr_walk_limit + 1; hops != 0; --hops) {
        far_words next{far_read<uint32_t>(cell.p)};
        if (next.p == myaddr) {  // both words equal: no normalisation
            *link = cell.p;
            return true;
        }
        // `next` is a later program's handler; its header must be genuine
        // before its `prev` is trusted as the next link.
        if (!starts_hook_header(next.p)) return false;
        cell = next;
        cell.off += res_hdr_prev_offset;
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
