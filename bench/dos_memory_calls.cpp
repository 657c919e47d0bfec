#include "bench/dos_memory_calls.h"

#include "bench/dos_memory.h"
#include "bench/dos_process.h"

namespace bench {

const std::vector<dos_function<dos_memory_calls>> dos_memory_calls::functions = {
    {0x48, &dos_memory_calls::allocate},  // allocate BX paragraphs: AX = segment, or BX = largest block
    {0x49, &dos_memory_calls::free},      // free the block at ES
    {0x4A, &dos_memory_calls::resize},    // resize the block at ES to BX paragraphs
};

void dos_memory_calls::allocate(dos_call &c) {
    dos_error error = dos_error::none;
    if (const auto seg = memory_.allocate(c.r.bx(), processes_.current_psp(), error)) {
        c.r.set_ax(*seg);
        return core_.succeed(c);
    }
    c.r.set_bx(memory_.largest_free());
    core_.fail_with(c, error);
}

void dos_memory_calls::free(dos_call &c) {
    dos_error error = dos_error::none;
    if (!memory_.free(c.r.es, error)) return core_.fail_with(c, error);
    core_.succeed(c);
}

void dos_memory_calls::resize(dos_call &c) {
    dos_error error = dos_error::none;
    uint16_t largest = 0;
    if (memory_.resize(c.r.es, c.r.bx(), error, largest)) return core_.succeed(c);
    if (error == dos_error::insufficient_memory) c.r.set_bx(largest);
    core_.fail_with(c, error);
}

}  // namespace bench
