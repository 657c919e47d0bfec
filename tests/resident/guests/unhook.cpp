// UNHOOK WORD...: builds a chain of hook headers on a slot of its own (not a
// real vector), takes its own header A out of it with remove_tsr_vect, and
// prints whether it did and every cell the call changed:
//   "yes CELL=DEF" or "no", CELL being "slot" or the header whose prev
//   changed.
//
// The words give the chain from the slot onward:
//   n     n genuine later headers, named H1, H2, ... across the whole chain
//   U     a later header in every byte but the signature, which is 0000
//   A     our own header
//   X     our own header, named under another segment:offset (segment + 1,
//         offset - 16)
//   LOOP  (last) the last header's prev leads back to the first one
// Without LOOP the last header's prev leads to OLD, memory of ours that is
// no header.
#include "kit/transient/io/console.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/hooks/res_hdr.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

namespace {

constexpr int pool_size = res_hdr_walk_limit + 1;  // one more than the walk follows

res_hdr pool[pool_size], ours, unsigned_header;
uint32_t slot;
uint8_t old_handler[16];  // zeros: no signature
constexpr farptr def_handler = 0x12345678;

// The cells of the chain, in order from the slot: where each lies, its
// name (with the number of a later header, 0: none) and what it held
// before the call.
constexpr int max_cells = pool_size + 4;
struct chain_cell {
    farptr at;
    const char *name;
    uint8_t number;
    farptr before;
} cell[max_cells];

farptr alias_of(farptr p) { return make_far((uint16_t)(far_seg(p) + 1), (uint16_t)(far_off(p) - 16)); }

const char *name_of(farptr p) { return p == def_handler ? "DEF" : "?"; }

}  // namespace

extern "C" int main() {
    cmdline args;
    int cells = 1, later = 0;
    cell[0] = {far_of(&slot), "slot", 0, 0};
    farptr first = 0;
    bool loop = false;
    for (const char *w; (w = args.word());) {
        if (same(w, "LOOP")) {
            loop = true;
            continue;
        }
        int n = 0;
        for (const char *d = w; *d >= '0' && *d <= '9'; ++d) n = n * 10 + (*d - '0');
        if (n == 0) n = 1;
        for (int k = 0; k < n; ++k) {
            res_hdr *h;
            chain_cell c{};
            if (same(w, "A") || same(w, "X")) {
                h = &ours, c.name = "A";
            } else if (same(w, "U")) {
                h = &unsigned_header, c.name = "U";
            } else if (w[0] >= '1' && w[0] <= '9' && later < pool_size) {
                h = &pool[later++], c.name = "H", c.number = (uint8_t)later;
            } else {
                printf("bad word %s\n", w);
                return 2;
            }
            if (cells == max_cells) {
                printf("chain too long\n");
                return 2;
            }
            *h = RES_HDR_INIT;
            if (h == &unsigned_header) h->sign = 0;
            const farptr entry = w[0] == 'X' ? alias_of(far_of(h)) : far_of(h);
            far_write<uint32_t>(cell[cells - 1].at, entry);  // the cell in front leads here
            if (!first) first = entry;
            c.at = far_add(far_of(h), res_hdr_prev_offset);
            cell[cells++] = c;
        }
    }
    far_write<uint32_t>(cell[cells - 1].at, loop ? first : far_of(old_handler));
    for (int k = 0; k < cells; ++k) cell[k].before = far_read<uint32_t>(cell[k].at);

    const bool done = remove_tsr_vect(far_of(&ours), def_handler, far_of(&slot));
    printf(done ? "yes" : "no");
    for (int k = 0; k < cells; ++k) {
        const farptr now = far_read<uint32_t>(cell[k].at);
        if (now == cell[k].before) continue;
        printf(" %s", cell[k].name);
        if (cell[k].number) printf("%d", cell[k].number);
        printf("=%s", name_of(now));
    }
    printf("\n");
    return 0;
}
