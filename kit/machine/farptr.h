// The far address as a value: a 32-bit number with the segment in the high
// word and the offset in the low word, which is also how it lies in memory
// (offset first).  Pure arithmetic, also compiled on the host; reading and
// writing through far addresses is kit/farmem.h.
#pragma once
#include <stdint.h>

typedef uint32_t farptr;

constexpr farptr make_far(uint16_t seg, uint16_t off) { return (uint32_t)seg << 16 | off; }
constexpr uint16_t far_seg(farptr p) { return (uint16_t)(p >> 16); }
constexpr uint16_t far_off(farptr p) { return (uint16_t)p; }
