// The register set of a DOS or BIOS call.
//
// Every call into DOS or the BIOS goes through one of the intcall_NN stubs
// (kit/intcall.S): they load the general registers, DS and ES from a regs
// record, execute INT NNh, and store the registers and FLAGS back into it.
// This is the only place where the kit issues a software interrupt.
#pragma once
#include <stdint.h>
#include "kit/farmem.h"

struct regs {
    union { uint32_t eax; uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint32_t ebx; uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint32_t ecx; uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint32_t edx; uint16_t dx; struct { uint8_t dl, dh; }; };
    union { uint32_t esi; uint16_t si; };
    union { uint32_t edi; uint16_t di; };
    uint16_t ds;
    uint16_t es;
    uint16_t flags;  // FLAGS as the interrupt handler returned them

    bool carry() const { return flags & 1; }
};

// Field offsets used by intcall.S; keep both in step.
static_assert(__builtin_offsetof(regs, eax) == 0, "regs layout");
static_assert(__builtin_offsetof(regs, ebx) == 4, "regs layout");
static_assert(__builtin_offsetof(regs, ecx) == 8, "regs layout");
static_assert(__builtin_offsetof(regs, edx) == 12, "regs layout");
static_assert(__builtin_offsetof(regs, esi) == 16, "regs layout");
static_assert(__builtin_offsetof(regs, edi) == 20, "regs layout");
static_assert(__builtin_offsetof(regs, ds) == 24, "regs layout");
static_assert(__builtin_offsetof(regs, es) == 26, "regs layout");
static_assert(__builtin_offsetof(regs, flags) == 28, "regs layout");

extern "C" {
void intcall_10(regs *r);  // BIOS video
void intcall_12(regs *r);  // BIOS memory size
void intcall_16(regs *r);  // BIOS keyboard
void intcall_1A(regs *r);  // BIOS time of day
void intcall_21(regs *r);  // DOS
void intcall_2D(regs *r);  // multiplex
}

// A record with DS and ES set to the caller's data segment, so that pointer
// arguments in DX, SI or DI reach DOS as DS:DX and so on.
inline regs regs_for_call() {
    regs r{};
    r.ds = r.es = ds_value();
    return r;
}

// DOS function call: AH = function, the rest as set in r.
inline void dos_call(regs &r) { intcall_21(&r); }
inline void bios_video(regs &r) { intcall_10(&r); }
