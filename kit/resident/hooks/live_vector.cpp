#include "kit/resident/hooks/live_vector.h"
#include "kit/machine/cpu.h"
#include "kit/machine/farmem.h"
#include "kit/resident/hooks/resident_program.h"
#include "kit/resident/hooks/res_hdr.h"
#include "kit/resident/sound/speaker.h"
#include "kit/machine/vectors.h"

extern "C" {
vector_witness prev8_witness;
}

namespace {

// A memory control block: 'M' (another follows) or 'Z' (the last), then
// the owner's PSP segment (0: free).
constexpr uint8_t mcb_middle = 0x4D, mcb_last = 0x5A;

uint16_t own_block_owner(farptr p) {
    const uint16_t seg = far_seg(p);
    if (seg == 0) return 0;
    // The kind byte and the owner word lie at the start of the block's
    // paragraph: one read takes both.
    const uint32_t head = far_read<uint32_t>(make_far((uint16_t)(seg - 1), 0));
    const uint8_t kind = (uint8_t)head;
    if (kind != mcb_middle && kind != mcb_last) return 0;
    const uint16_t owner = (uint16_t)(head >> 8);
    return owner == seg ? owner : 0;
}

}  // namespace

vector_witness witness_of(farptr p) { return {own_block_owner(p), starts_hook_header(p)}; }

bool still_live(farptr p, const vector_witness &then) {
    if (then.owner == 0) return true;
    if (own_block_owner(p) != then.owner) return false;
    return !then.header || starts_hook_header(p);
}

// Runs at the unload, with interrupts disabled from the INT 2Dh on
// (kit/resident/hooks/multiplex.cpp): the read and the write of the slot
// need no guard of their own.
void write_back_prev8() {
    if (!still_live(prev8, prev8_witness)) return;
    const farptr now = read_vector(timer_vector);
    write_vector(timer_vector, prev8);
    // The slot held prev8 or the program's own direct hook: nothing dropped.
    if (now == prev8) return;
    const resident_program &p = this_program;
    if (p.timer == timer_hook::direct && now == make_far(cs_value(), (uint16_t)(uintptr_t)p.timer_entry)) return;
    nosound();
}
