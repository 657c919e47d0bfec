// Far memory: typed reads and writes of segment:offset addresses.
//
// A far address (kit/machine/farptr.h) is a 32-bit value, segment in the high word.
// Two far addresses are equal only when both words are equal; nothing here
// normalises them.  The accessors go through FS, which compiled code never
// uses, so that DS, ES and SS keep their meaning for the compiler.
#pragma once
#include <stdint.h>
#include "kit/machine/farptr.h"

// The segment registers of the running code.
inline uint16_t cs_value() { uint16_t v; asm volatile("movw %%cs, %0" : "=r"(v)); return v; }
inline uint16_t ds_value() { uint16_t v; asm volatile("movw %%ds, %0" : "=r"(v)); return v; }

// The far address of an object in our own data segment.
template <class T> inline farptr far_of(T *p) { return make_far(ds_value(), (uint16_t)(uintptr_t)p); }

template <class T> inline T far_read(farptr p);
template <class T> inline void far_write(farptr p, T v);

#define KIT_FAR_ACCESS(T, suffix, reg)                                                        \
    template <> inline T far_read<T>(farptr p) {                                              \
        T v;                                                                                  \
        asm volatile("movw %w1, %%fs\n\tmov" suffix " %%fs:(%2), %0"                          \
                     : "=" reg(v) : "r"(far_seg(p)), "r"((uint32_t)far_off(p)) : "memory");   \
        return v;                                                                             \
    }                                                                                         \
    template <> inline void far_write<T>(farptr p, T v) {                                     \
        asm volatile("movw %w0, %%fs\n\tmov" suffix " %1, %%fs:(%2)"                          \
                     : : "r"(far_seg(p)), reg(v), "r"((uint32_t)far_off(p)) : "memory");      \
    }

KIT_FAR_ACCESS(uint8_t, "b", "q")
KIT_FAR_ACCESS(uint16_t, "w", "r")
KIT_FAR_ACCESS(uint32_t, "l", "r")
#undef KIT_FAR_ACCESS

inline farptr far_add(farptr p, uint16_t n) { return make_far(far_seg(p), (uint16_t)(far_off(p) + n)); }

// Copy n bytes from far memory into our data segment.
inline void far_copy_in(void *dst, farptr src, uint16_t n) {
    uint8_t *d = (uint8_t *)dst;
    for (uint16_t i = 0; i < n; ++i) d[i] = far_read<uint8_t>(far_add(src, i));
}
