#include "kit/resident/hooks/live_vector.h"
#include "kit/resident/hooks/res_hdr.h"

extern "C" {
vector_witness prev8_witness;
}

// The block test is still_live's own (kit/resident/hooks/live_vector.S): a
// witness naming p's segment, without a header, holds exactly when that
// segment's block is its own.
vector_witness witness_of(farptr p) {
    const vector_witness block{far_seg(p), false};
    if (block.owner == 0 || !still_live(p, block)) return {0, false};
    return {block.owner, starts_hook_header(p)};
}
