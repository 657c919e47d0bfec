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

struct registers {
    uint32_t a, b, c, d;
};

// INT n with AX, BX, CX and DX as given in r; r holds what came back, the
// result is the carry flag.
template <uint8_t n>
inline bool call(registers &r) {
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
    direct::registers r{0x4400, handle, 0, 0};
    const bool failed = direct::call<0x21>(r);
    info = (uint16_t)r.d;
    return !failed;
}

// DOS function 2Ah: CX the year, DH the month, DL the day.
inline void direct_dos_date(uint16_t &year, uint8_t &month, uint8_t &day) {
    direct::registers r{0x2A00, 0, 0, 0};
    direct::call<0x21>(r);
    year = (uint16_t)r.c;
    month = (uint8_t)(r.d >> 8);
    day = (uint8_t)r.d;
}

// DOS function 2Ch: the time, CH hour, CL minute, DH second, DL
// hundredths, handed out in that order as the bytes of `time`.  The two
// bytes of each register are swapped inside, so that the bytes come out in
// memory order: left to the compiler, the swap became a BSWAP, which the
// 80386 lacks.
inline void direct_dos_time(uint8_t (&time)[4]) {
    uint32_t a = 0x2C00, c, d;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp\n\txchgb %%ch, %%cl\n\txchgb %%dh, %%dl"
                 : "+a"(a), "=c"(c), "=d"(d)
                 :
                 : "ebx", "esi", "edi", "cc", "memory");
    time[0] = (uint8_t)c;
    time[1] = (uint8_t)(c >> 8);
    time[2] = (uint8_t)d;
    time[3] = (uint8_t)(d >> 8);
}

// BIOS INT 10h function 0Eh: the character at the cursor of page 0, which
// moves on; CR, LF, BS and BEL act as controls.
__attribute__((always_inline)) inline void direct_teletype(char c) {
    direct::registers r{0x0E00u | (uint8_t)c, 0, 0, 0};
    direct::call<0x10>(r);
}

// BIOS INT 10h function 03h: the cursor's column on page 0 (from 0).
inline uint8_t direct_cursor_column() {
    direct::registers r{0x0300, 0, 0, 0};
    direct::call<0x10>(r);
    return (uint8_t)r.d;
}

// BIOS INT 1Ah function 04h: the real-time clock's date in BCD (CH century,
// CL year, DH month, DL day).  CX and DX go in as zero, which a BIOS without
// the function leaves as it found them; false when the carry says the clock
// cannot be read.
inline bool direct_rtc_date(uint16_t &cx, uint16_t &dx) {
    direct::registers r{0x0400, 0, 0, 0};
    const bool failed = direct::call<0x1A>(r);
    cx = (uint16_t)r.c;
    dx = (uint16_t)r.d;
    return !failed;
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

// BIOS INT 1Ah function 04h as direct_rtc_date, with no register record: the
// carry comes back as the result, CX and DX as they are.
inline bool direct_rtc_date_cx_dx(uint16_t &cx, uint16_t &dx) {
    uint32_t a = 0x0400, c = 0, d = 0;
    bool carry;
    asm volatile("pushl %%ebp\n\tint $0x1a\n\tpopl %%ebp"
                 : "+a"(a), "+c"(c), "+d"(d), "=@ccc"(carry)
                 :
                 : "ebx", "esi", "edi", "memory");
    cx = (uint16_t)c;
    dx = (uint16_t)d;
    return !carry;
}

// DOS function 2Ah as direct_dos_date, with no register record: CX the
// year, DH the month, DL the day, as they come.
inline void direct_dos_date_cx_dx(uint16_t &cx, uint16_t &dx) {
    uint32_t a = 0x2A00, c, d;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp"
                 : "+a"(a), "=c"(c), "=d"(d)
                 :
                 : "ebx", "esi", "edi", "cc", "memory");
    cx = (uint16_t)c;
    dx = (uint16_t)d;
}

// DOS function 2Ch for the second and the hundredths alone: DX with its two
// bytes swapped inside, as direct_dos_time does, so that they come out in
// memory order, the second in the low byte and the hundredths in the high
// one (left to the compiler, clang made the swap a BSWAP).
inline uint16_t direct_dos_time_dx() {
    uint32_t a = 0x2C00, d;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp\n\txchgb %%dh, %%dl"
                 : "+a"(a), "=d"(d)
                 :
                 : "ebx", "ecx", "esi", "edi", "cc", "memory");
    return (uint16_t)d;
}

namespace direct {

// The same with 16-bit registers, for calls whose registers are all 16-bit:
// no operand size prefix on loading them or on reading what came back.  The
// compiler keeps nothing else in a register it gives an operand, so the
// upper halves are free to change there too.
struct registers16 {
    uint16_t a, b, c, d;
};

template <uint8_t n>
inline bool call(registers16 &r) {
    bool carry;
    asm volatile("pushl %%ebp\n\tint %[n]\n\tpopl %%ebp"
                 : "+a"(r.a), "+b"(r.b), "+c"(r.c), "+d"(r.d), "=@ccc"(carry)
                 : [n] "i"(n)
                 : "esi", "edi", "memory");
    return carry;
}

}  // namespace direct
