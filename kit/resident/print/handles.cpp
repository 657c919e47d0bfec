#include "kit/resident/print/handles.h"
#include "kit/machine/direct_calls.h"

uint16_t dos_write(uint16_t handle, const void *p, uint16_t n) {
    direct::registers16 r{0x4000, handle, n, (uint16_t)(uintptr_t)p};
    return direct::call<0x21>(r) ? 0 : r.a;
}

bool dos_close(uint16_t handle) {
    direct::registers16 r{0x3E00, handle, 0, 0};
    return !direct::call<0x21>(r);
}
