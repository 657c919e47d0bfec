// The DOS state that a pop-up program's work switches to its own and back
// (kit/resident/popup/dos_work.cpp): the current PSP, the disk transfer
// address, the extended error of the last failed call and the break state.
// Each call keeps BP and the segment registers across the interrupt and
// tells the compiler what comes back changed.
#pragma once
#include <stdint.h>
#include "kit/machine/farmem.h"

namespace dos_state {

// Function 51h: the current PSP.
inline uint16_t current_psp() {
    uint32_t a = 0x5100, b;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp" : "+a"(a), "=b"(b) : : "ecx", "edx", "esi", "edi", "cc", "memory");
    return (uint16_t)b;
}
// Function 50h: the current PSP := psp.
inline void set_psp(uint16_t psp) {
    uint32_t a = 0x5000, b = psp;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp" : "+a"(a), "+b"(b) : : "ecx", "edx", "esi", "edi", "cc", "memory");
}
// Function 2Fh: the disk transfer address, ES:BX.
inline farptr dta() {
    uint32_t a = 0x2F00, b;
    asm volatile("pushl %%ebp\n\tpushw %%es\n\tint $0x21\n\tmovw %%es, %%ax\n\tpopw %%es\n\tpopl %%ebp"
                 : "+a"(a), "=b"(b) : : "ecx", "edx", "esi", "edi", "cc", "memory");
    return make_far((uint16_t)a, (uint16_t)b);
}
// Function 1Ah: the disk transfer address := DS:DX.
inline void set_dta(farptr p) {
    uint32_t a = 0x1A00, d = far_off(p), s = far_seg(p);
    asm volatile("pushl %%ebp\n\tpushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds\n\tpopl %%ebp"
                 : "+a"(a), "+d"(d), "+b"(s) : : "ecx", "esi", "edi", "cc", "memory");
}
// Function 33h, AL = 00h: the break state (1 on, 0 off).
inline uint8_t break_state() {
    uint32_t a = 0x3300, d = 0;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp" : "+a"(a), "+d"(d) : : "ebx", "ecx", "esi", "edi", "cc", "memory");
    return (uint8_t)d;
}
// Function 33h, AL = 01h: the break state := on.
inline void set_break_state(uint8_t on) {
    uint32_t a = 0x3301, d = on;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp" : "+a"(a), "+d"(d) : : "ebx", "ecx", "esi", "edi", "cc", "memory");
}

// The extended error as function 59h gives it and function 5D0Ah takes it
// back: in the order of DOS's parameter list (AX, BX, CX, DX, SI, DI, DS,
// ES, a reserved word, the computer and the PSP, both 0: this machine, the
// current process).
struct __attribute__((packed)) extended_error {
    uint16_t ax, bx, cx, dx, si, di, ds, es, reserved, computer, psp;
};

// Function 59h, BX = 0000h: AX the error, BH its class, BL the action, CH the
// locus, ES:DI a pointer some errors give.  It changes CL, DX, SI, DI, DS
// and ES besides: the segment registers are kept.
inline void get_extended_error(extended_error &e) {
    uint32_t a = 0x5900, b = 0, c, di, es;
    asm volatile("pushl %%ebp\n\tpushw %%ds\n\tpushw %%es\n\tint $0x21\n\tmovw %%es, %%si\n\tpopw %%es\n\tpopw %%ds\n\tpopl %%ebp"
                 : "+a"(a), "+b"(b), "=c"(c), "=D"(di), "=S"(es) : : "edx", "cc", "memory");
    e = extended_error{(uint16_t)a, (uint16_t)b, (uint16_t)c, 0, 0, (uint16_t)di, 0, (uint16_t)es, 0, 0, 0};
}
// Function 5D0Ah: the extended error := the list at DS:DX, so that the next
// function 59h gives its AX, BX, CX, DI and ES.
inline void set_extended_error(const extended_error &e) {
    uint32_t a = 0x5D0A, d = (uint16_t)(uintptr_t)&e;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp" : "+a"(a), "+d"(d) : : "ebx", "ecx", "esi", "edi", "cc", "memory");
}

}  // namespace dos_state
