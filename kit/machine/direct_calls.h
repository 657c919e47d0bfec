// DOS and BIOS calls with their registers given to the compiler exactly, for
// resident code: there a register record and its stub (kit/machine/regs.h) cost more
// bytes and instructions than the call itself.  Each call keeps BP across the
// interrupt (BIOSes that lose it when the teletype scrolls the screen are
// known) and tells the compiler that EAX, EBX, ECX, EDX, ESI and EDI may come
// back changed, upper halves included, and the flags too.  Pointers go as
// DS:offset, and DS is ours in compiled code.
#pragma once
#include <stdint.h>

namespace direct {

// AX, BX, CX and DX for a call, in 32-bit registers, or in 16-bit ones for a
// call whose registers are all 16-bit: no operand size prefix on loading
// them or on reading what came back.  The compiler keeps nothing else in a
// register it gives an operand, so the upper halves are free to change there
// too.
struct registers {
    uint32_t a, b, c, d;
};
struct registers16 {
    uint16_t a, b, c, d;
};

// INT n with AX, BX, CX and DX as given in r; r holds what came back, the
// result is the carry flag.
template <uint8_t n, class record>
inline bool call(record &r) {
    bool carry;
    asm volatile("pushl %%ebp\n\tint %[n]\n\tpopl %%ebp"
                 : "+a"(r.a), "+b"(r.b), "+c"(r.c), "+d"(r.d), "=@ccc"(carry)
                 : [n] "i"(n)
                 : "esi", "edi", "memory");
    return carry;
}

}  // namespace direct

// DOS function 4400h: the device information word of a handle in `info`;
// false when DOS refuses.
inline bool direct_dos_device_info(uint16_t handle, uint16_t &info) {
    direct::registers16 r{0x4400, handle, 0, 0};
    const bool failed = direct::call<0x21>(r);
    info = r.d;
    return !failed;
}

// DOS function 2Ah: CX the year, DH the month, DL the day, as they come.
inline void direct_dos_date(uint16_t &cx, uint16_t &dx) {
    uint32_t a = 0x2A00, c, d;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp"
                 : "+a"(a), "=c"(c), "=d"(d)
                 :
                 : "ebx", "esi", "edi", "cc", "memory");
    cx = (uint16_t)c;
    dx = (uint16_t)d;
}

// DOS function 2Ch for the second and the hundredths alone: DX with its two
// bytes swapped inside, so that they come out in memory order, the second
// in the low byte and the hundredths in the high one.  Left to the compiler,
// the swap becomes a BSWAP (clang makes one whatever -march says), which the
// 80386 lacks.
inline uint16_t direct_dos_time_dx() {
    uint32_t a = 0x2C00, d;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp\n\txchgb %%dh, %%dl"
                 : "+a"(a), "=d"(d)
                 :
                 : "ebx", "ecx", "esi", "edi", "cc", "memory");
    return (uint16_t)d;
}

// BIOS INT 10h on page 0 (BH 0), with only the registers each function reads
// loaded.  Function 0Eh writes the character in AL at the cursor, which
// moves on; CR, LF, BS and BEL act as controls.
inline void direct_teletype(char c) {
    uint16_t a = (uint16_t)(0x0E00u | (uint8_t)c), b = 0;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(a), "+b"(b) : : "ecx", "edx", "esi", "edi", "cc", "memory");
}

// Function 03h: the cursor's column on page 0 (from 0), in DL.
inline uint8_t direct_cursor_column() {
    uint16_t a = 0x0300, b = 0, d;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(a), "+b"(b), "=d"(d) : : "ecx", "esi", "edi", "cc", "memory");
    return (uint8_t)d;
}

// DOS function 34h: the address of the InDOS flag, ES:BX, as segment and
// offset.
inline void direct_dos_indos_address(uint16_t &seg, uint16_t &off) {
    uint32_t a = 0x3400, b;
    asm volatile("pushl %%ebp\n\tpushw %%es\n\tint $0x21\n\tmovw %%es, %%ax\n\tpopw %%es\n\tpopl %%ebp"
                 : "+a"(a), "=b"(b)
                 :
                 : "ecx", "edx", "esi", "edi", "cc", "memory");
    seg = (uint16_t)a;
    off = (uint16_t)b;
}

// BIOS INT 1Ah function 04h: the real-time clock's date in BCD (CH century,
// CL year, DH month, DL day) as one word, CX:DX: the century in the top byte,
// the day in the bottom one.  CX and DX go in as zero, which a BIOS without
// the function leaves as it found them, and the registers are loaded 16 bits
// wide; 0, from which no date decodes, when the carry says the clock cannot
// be read.
inline uint32_t direct_rtc_date_bcd() {
    uint32_t bcd;
    asm volatile("movw $0x0400, %%ax\n\txorw %%cx, %%cx\n\txorw %%dx, %%dx\n\t"
                 "pushl %%ebp\n\tint $0x1a\n\tpopl %%ebp\n\t"
                 "jnc 1f\n\txorw %%cx, %%cx\n\txorw %%dx, %%dx\n"
                 "1:\tshll $16, %%ecx\n\tmovw %%dx, %%cx"
                 : "=c"(bcd)
                 :
                 : "eax", "ebx", "edx", "esi", "edi", "cc", "memory");
    return bcd;
}
