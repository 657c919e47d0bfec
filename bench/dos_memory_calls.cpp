// The bench's DOS: the memory functions on the arena (dos_memory).
#include "bench/dos.h"


namespace bench {

void dos::memory_call(call &c) {
    registers &r = c.r;
    dos_error error = dos_error::none;
    switch (r.ah()) {
    case 0x48:  // allocate BX paragraphs: AX = segment, or BX = largest block
        if (const auto seg = memory_.allocate(r.bx(), current_psp_, error)) {
            r.set_ax(*seg);
            return succeed(c);
        }
        r.set_bx(memory_.largest_free());
        return fail_with(c, error);
    case 0x49:  // free the block at ES
        if (!memory_.free(r.es, error)) return fail_with(c, error);
        return succeed(c);
    case 0x4A: {  // resize the block at ES to BX paragraphs
        uint16_t largest = 0;
        if (memory_.resize(r.es, r.bx(), error, largest)) return succeed(c);
        if (error == dos_error::insufficient_memory) r.set_bx(largest);
        return fail_with(c, error);
    }
    default:
        return unknown(c);
    }
}

}  // namespace bench
