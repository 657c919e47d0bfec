// The hook header: 17 bytes of machine code and data in front of a chained
// interrupt handler.
//
// A resident program never writes its handler's address into a vector; it
// writes the address of a hook header.  Executed from offset 0 the header
// jumps to offset 12 and from there far to the handler, so the handler sees
// the registers, flags and interrupt frame exactly as the interrupt left
// them.  Offsets 0 to 10 follow the interrupt-sharing header layout: a short
// jump, the previous handler's far address, the signature "KB" and a flag
// byte, then a short jump to a reset routine (here a bare IRET at offset 11).
// Because every header names the handler that was in the vector before it,
// the chain of handlers on a vector can be walked from the slot onward.
#pragma once

// The offsets that code outside the struct reads, as plain numbers that the
// assembly stubs include too; the struct is checked against them.
#define RES_HDR_PREV_OFFSET 2
#define RES_HDR_SIGN_OFFSET 6
#define RES_HDR_SIGNATURE 0x424B  /* the bytes "KB" */
// The longest chain of later hooks that the unhooking walks follow
// (kit/resident/hooks/multiplex.S, find_hook_link below).
#define RES_HDR_WALK_LIMIT 64

#ifndef __ASSEMBLER__
#include <stdint.h>
#include "kit/machine/farmem.h"

struct __attribute__((packed)) res_hdr {
    uint16_t _0aeb;     // EB 0A: jmp short +10, from offset 2 to offset 12
    int32_t prev;       // far address of the previous handler: the next link
    uint16_t sign;      // 424Bh, the bytes "KB"
    int8_t hw;          // 0: not a primary hardware-interrupt handler
    uint16_t iret_jmp;  // EB 00: jmp short +0, to the IRET at offset 11
    uint8_t iret;       // CF: iret
    uint8_t _ea;        // EA: jmp far ...
    farptr far_addr;    // ... to the handler's entry
};

static_assert(sizeof(res_hdr) == 17, "a hook header is 17 bytes");
static_assert(__builtin_offsetof(res_hdr, _0aeb) == 0, "hook header layout");
static_assert(__builtin_offsetof(res_hdr, prev) == RES_HDR_PREV_OFFSET, "hook header layout");
static_assert(__builtin_offsetof(res_hdr, sign) == RES_HDR_SIGN_OFFSET, "hook header layout");
static_assert(__builtin_offsetof(res_hdr, hw) == 8, "hook header layout");
static_assert(__builtin_offsetof(res_hdr, iret_jmp) == 9, "hook header layout");
static_assert(__builtin_offsetof(res_hdr, iret) == 11, "hook header layout");
static_assert(__builtin_offsetof(res_hdr, _ea) == 12, "hook header layout");
static_assert(__builtin_offsetof(res_hdr, far_addr) == 13, "hook header layout");

constexpr uint16_t res_hdr_signature = RES_HDR_SIGNATURE;
constexpr uint16_t res_hdr_prev_offset = RES_HDR_PREV_OFFSET;
constexpr uint16_t res_hdr_sign_offset = RES_HDR_SIGN_OFFSET;
constexpr unsigned res_hdr_walk_limit = RES_HDR_WALK_LIMIT;

// A header as it lies in the program image, before the installer fills
// `prev` and `far_addr`.
#define RES_HDR_INIT {0x0AEB, 0, res_hdr_signature, 0, 0x00EB, 0xCF, 0xEA, 0}

// Whether a hook header starts at `p`: its signature is in place.
__attribute__((regparm(3))) bool starts_hook_header(farptr p);

// For programs of one's own that unhook themselves from compiled code (the
// set's unload walks the chains in the multiplex handler instead, and none
// of its resident parts takes these in).
//
// Finds the 32-bit cell that leads to the header at `myaddr` on the vector
// whose slot is `vect_addr`: the slot itself when the header is first, else
// the `prev` field of the header directly in front of it.  Every header the
// walk passes must carry the signature, and the walk gives up after
// res_hdr_walk_limit headers.  Reads only; false when the header cannot be
// reached that way.
__attribute__((regparm(3))) bool find_hook_link(farptr myaddr, farptr vect_addr, farptr *link);

// Takes the header at `myaddr` out of the chain on `vect_addr`: the cell that
// leads to it receives `def_handler`.  One 32-bit store, with interrupts
// disabled; the header itself keeps its old `prev`.  False, with nothing
// written, when find_hook_link() cannot reach the header.
__attribute__((regparm(3))) bool remove_tsr_vect(farptr myaddr, farptr def_handler, farptr vect_addr);

#endif  // __ASSEMBLER__
