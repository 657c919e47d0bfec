// BRKCOUNT: a test guest that stays resident on INT 1Bh, hooked directly, and
// counts every break that reaches it before passing it on
// (brkcount_handler.S).  A bench test reads the count at break_count.
//
//   BRKCOUNT        installs the counter and stays resident
//   BRKCOUNT SHOW   finds the resident counter along the INT 1Bh chain
//                   (hook headers, then the first handler that is not
//                   behind one) and prints "breaks counted: N", or
//                   "no counter" when that handler is not a counter
#include "kit/resident/hooks/res_hdr.h"
#include "tests/resident/guests/stay_resident.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

extern "C" {
extern farptr brkcount_prev;
extern uint16_t break_count;
void brkcount_handler();
}

namespace {

constexpr uint16_t handler_bytes_compared = 16;

// The first handler on INT 1Bh that is not a hook header.
farptr first_plain_handler() {
    farptr p = read_vector(0x1B);
    for (unsigned hops = 0; hops < res_hdr_walk_limit; ++hops) {
        if (far_read<uint16_t>(far_add(p, res_hdr_sign_offset)) != res_hdr_signature) break;
        p = far_read<uint32_t>(far_add(p, res_hdr_prev_offset));
    }
    return p;
}

int show() {
    const farptr h = first_plain_handler();
    // A copy of this program lies at the same offsets in its own segment.
    const farptr mine = code_address(brkcount_handler);
    bool same = far_off(h) == far_off(mine);
    for (uint16_t i = 0; same && i < handler_bytes_compared; ++i)
        same = far_read<uint8_t>(far_add(h, i)) == far_read<uint8_t>(far_add(mine, i));
    if (!same) {
        printf("no counter\n");
        return 1;
    }
    printf("breaks counted: %u\n", far_read<uint16_t>(make_far(far_seg(h), (uint16_t)(uintptr_t)&break_count)));
    return 0;
}

}  // namespace

extern "C" int main() {
    cmdline args;
    const char *w = args.word();
    if (w && same(w, "SHOW")) return show();
    hook_and_stay(0x1B, brkcount_handler, &brkcount_prev);
}
