#include "kit/resident/print/handles.h"
#include "kit/machine/direct_calls.h"

uint16_t dos_write(uint16_t handle, const void *p, uint16_t n) {
    // The registers as direct::call loads them, upper halves zero, with no
    // register record on the stack.
    uint32_t a = 0x4000, b = handle, c = n, d = (uint16_t)(uintptr_t)p;
    bool carry;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp"
                 : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "=@ccc"(carry)
                 :
                 : "esi", "edi", "memory");
    return carry ? 0 : (uint16_t)a;
}

bool dos_close(uint16_t handle) {
    direct::registers r{0x3E00, handle, 0, 0};
    return !direct::call<0x21>(r);
}
