#include "kit/dos.h"
#include "kit/cpu.h"
#include "kit/memory.h"
#include "kit/regs.h"
#include "kit/stdout.h"

farptr getvect(uint8_t n) {
    regs r = regs_for_call();
    r.ah = 0x35;
    r.al = n;
    dos_call(r);
    return make_far(r.es, r.bx);
}

void setvect(uint8_t n, farptr handler) {
    regs r = regs_for_call();
    r.ah = 0x25;
    r.al = n;
    r.ds = far_seg(handler);
    r.dx = far_off(handler);
    dos_call(r);
}

void keep(uint8_t status, uint16_t paragraphs) {
    stdout_flush();
    restore_startup_vectors();
    regs r = regs_for_call();
    r.ah = 0x31;
    r.al = status;
    r.dx = paragraphs;
    dos_call(r);
    __builtin_unreachable();
}

bool dos_close(uint16_t handle) {
    regs r = regs_for_call();
    r.ah = 0x3E;
    r.bx = handle;
    dos_call(r);
    return !r.carry();
}

void close_standard_handles() {
    stdout_flush();
    for (uint16_t handle = 0; handle < 5; ++handle) dos_close(handle);
}

void getdate(date *d) {
    regs r = regs_for_call();
    r.ah = 0x2A;
    dos_call(r);
    d->da_year = (int16_t)r.cx;
    d->da_day = (int8_t)r.dl;
    d->da_mon = (int8_t)r.dh;
}

uint16_t biosmemory() {
    regs r = regs_for_call();
    intcall_12(&r);
    return r.ax;
}

uint16_t coreleft() {
    uint32_t sp = stack_pointer();
    uint32_t heap_top = (uint32_t)(uintptr_t)__heap_start;  // nothing is ever allocated
    int32_t free = (int32_t)sp - (int32_t)heap_top - 544;
    if (free < 0) free = 0;
    return (uint16_t)(free & ~15);
}

uint32_t farcoreleft() {
    // PSP:0002 is the segment just past the memory block DOS gave us.
    uint16_t block_end = far_read<uint16_t>(make_far(_psp, 2));
    uint32_t end = (uint32_t)block_end << 4;
    uint32_t top = ((uint32_t)_psp << 4) + (uint32_t)(uintptr_t)__stack_top;
    uint32_t free = end > top ? end - top : 0;
    if (free > 16) free -= 16;
    return free & ~(uint32_t)15;
}

int _fstrcmp(farptr a, farptr b) {
    for (uint16_t i = 0;; ++i) {
        uint8_t ca = far_read<uint8_t>(far_add(a, i));
        uint8_t cb = far_read<uint8_t>(far_add(b, i));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (cb == 0) return 0;
    }
}
