#include "kit/handles.h"
#include "kit/regs.h"

uint16_t dos_write(uint16_t handle, const void *p, uint16_t n) {
    regs r = regs_for_call();
    r.ah = 0x40;
    r.bx = handle;
    r.cx = n;
    r.dx = (uint16_t)(uintptr_t)p;
    dos_call(r);
    return r.carry() ? 0 : r.ax;
}

bool dos_close(uint16_t handle) {
    regs r = regs_for_call();
    r.ah = 0x3E;
    r.bx = handle;
    dos_call(r);
    return !r.carry();
}
