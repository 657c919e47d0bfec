// Places at fixed offsets of one segment, the vector table's or the BIOS
// data area's, for the break handlers: FS is loaded once with the segment,
// and each place at a constant offset is addressed by that offset alone (no
// register).  A vector slot's move is one 32-bit move, which no interrupt
// sees half done.  Compiled code never uses FS itself; each far access of
// the kit (kit/machine/farmem.h) loads it anew, so FS stays as loaded only
// up to the next such access.
#pragma once
#include <stdint.h>

#include "kit/machine/farptr.h"

namespace fixed {

// The offset of vector n's slot in segment 0.
constexpr uint16_t slot(uint8_t n) { return (uint16_t)(4 * n); }

// FS := seg, through the stack: no register, and a byte a segment below 80h.
template <uint16_t seg>
inline void fs_at() {
    asm volatile("pushw %0\n\tpopw %%fs" : : "i"(seg));
}

template <uint16_t at>
inline void set_dword(farptr v) {
    asm volatile("movl %0, %%fs:%c1" : : "r"(v), "i"(at) : "memory");
}
// The dword at `at` exchanged with v in one instruction: no interrupt comes
// between the read of the old value and the write of the new one.
template <uint16_t at>
inline farptr exchange_dword(farptr v) {
    asm volatile("xchgl %0, %%fs:%c1" : "+r"(v) : "i"(at) : "memory");
    return v;
}
template <uint16_t at>
inline uint16_t word() {
    uint16_t v;
    asm volatile("movw %%fs:%c1, %0" : "=r"(v) : "i"(at) : "memory");
    return v;
}
template <uint16_t at>
inline void set_word(uint16_t v) {
    asm volatile("movw %0, %%fs:%c1" : : "r"(v), "i"(at) : "memory");
}
template <uint16_t at>
inline uint8_t byte() {
    uint8_t v;
    asm volatile("movb %%fs:%c1, %0" : "=q"(v) : "i"(at) : "memory");
    return v;
}
// The byte at `at` ANDed with `mask` in one instruction.
template <uint16_t at>
inline void and_byte(uint8_t mask) {
    asm volatile("andb %0, %%fs:%c1" : : "qi"(mask), "i"(at) : "memory");
}
// The byte at `at` ORed with `bits` in one instruction.
template <uint16_t at>
inline void or_byte(uint8_t bits) {
    asm volatile("orb %0, %%fs:%c1" : : "qi"(bits), "i"(at) : "memory");
}
// The word at a place not known in advance, through BX.
inline uint16_t word_at(uint16_t at) {
    uint16_t v;
    asm volatile("movw %%fs:(%w1), %0" : "=r"(v) : "b"(at) : "memory");
    return v;
}

}  // namespace fixed
