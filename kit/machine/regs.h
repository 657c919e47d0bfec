// The register set of a DOS or BIOS call.
//
// Every call into DOS or the BIOS that goes through the register record uses
// one of the intcall_NN stubs (kit/machine/intcall.S): they load the general
// registers, DS and ES from a regs record, execute INT NNh, and store the
// registers and FLAGS back into it.
//
// The offsets are defined once here, as plain numbers that intcall.S
// includes too, and the struct is checked against them.
#pragma once

#define REGS_EAX 0
#define REGS_EBX 4
#define REGS_ECX 8
#define REGS_EDX 12
#define REGS_ESI 16
#define REGS_EDI 20
#define REGS_DS 24
#define REGS_ES 26
#define REGS_FLAGS 28

#ifndef __ASSEMBLER__
#include <stdint.h>
#include "kit/machine/farmem.h"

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

static_assert(__builtin_offsetof(regs, eax) == REGS_EAX, "regs layout");
static_assert(__builtin_offsetof(regs, ebx) == REGS_EBX, "regs layout");
static_assert(__builtin_offsetof(regs, ecx) == REGS_ECX, "regs layout");
static_assert(__builtin_offsetof(regs, edx) == REGS_EDX, "regs layout");
static_assert(__builtin_offsetof(regs, esi) == REGS_ESI, "regs layout");
static_assert(__builtin_offsetof(regs, edi) == REGS_EDI, "regs layout");
static_assert(__builtin_offsetof(regs, ds) == REGS_DS, "regs layout");
static_assert(__builtin_offsetof(regs, es) == REGS_ES, "regs layout");
static_assert(__builtin_offsetof(regs, flags) == REGS_FLAGS, "regs layout");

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
#endif  // __ASSEMBLER__
