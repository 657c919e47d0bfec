#include "kit/resident/hooks/live_vector.h"
#include "kit/machine/farmem.h"
#include "kit/machine/vectors.h"
#include "kit/resident/hooks/res_hdr.h"
#include "kit/resident/hooks/resident_program.h"
#include "kit/resident/sound/speaker.h"

extern "C" {
vector_witness prev8_witness;
}

namespace {

// A memory control block: 'M' (another follows) or 'Z' (the last), then
// the owner's PSP segment (0: free).
constexpr uint8_t mcb_middle = 0x4D, mcb_last = 0x5A;

}  // namespace

bool still_live(farptr p, const vector_witness &then) {
    const uint16_t owner = then.owner;
    if (owner == 0) return true;  // not a program's block then: the BIOS, DOS
    if (far_seg(p) != owner) return false;
    // The control block, in the paragraph just below: the kind byte and the
    // owner word at its start, one read for both.
    const uint32_t head = far_read<uint32_t>(make_far((uint16_t)(owner - 1), 0));
    const uint8_t kind = (uint8_t)head;
    if (kind != mcb_middle && kind != mcb_last) return false;
    if ((uint16_t)(head >> 8) != owner) return false;
    // The header's signature read here rather than through
    // starts_hook_header(), which then stays out of the resident part.
    return !then.header || far_read<uint16_t>(far_add(p, res_hdr_sign_offset)) == res_hdr_signature;
}

// The block test is still_live's own: a witness naming p's segment, without
// a header, holds exactly when that segment's block is its own.
vector_witness witness_of(farptr p) {
    const vector_witness block{far_seg(p), false};
    if (block.owner == 0 || !still_live(p, block)) return {0, false};
    return {block.owner, starts_hook_header(p)};
}

// Runs at the unload, with interrupts disabled from the INT 2Dh on
// (kit/resident/hooks/multiplex.S): the read and the write of the slot need
// no guard of their own.
void write_back_prev8() {
    const farptr prev = prev8;
    if (!still_live(prev, prev8_witness)) return;
    const farptr now = read_vector(timer_vector);
    write_vector(timer_vector, prev);
    // The slot held prev8 or the program's own direct hook: nothing dropped.
    if (now == prev) return;
    const resident_program &p = this_program;
    if (p.timer == timer_hook::direct && far_off(now) == (uint16_t)(uintptr_t)p.timer_entry && far_seg(now) == cs_value())
        return;
    nosound();
}
