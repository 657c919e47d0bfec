#include "kit/resident/break/break_guard.h"
#include "kit/resident/break/dos_busy.h"

namespace {

constexpr uint8_t critical_error_vector = 0x24;

// The vectors the guard stands in for: one handler activation at a time
// puts it on, so they need no room on the stack.
farptr old23, old24;

// Memory of one segment through FS, loaded once, each place at a constant
// offset addressed by that offset alone (no register): a vector slot's move
// is one 32-bit move, which no interrupt sees half done.
inline void fs_at(uint16_t seg) { asm volatile("movw %w0, %%fs" : : "r"(seg)); }
template <uint16_t at>
inline farptr fs_dword() {
    farptr v;
    asm volatile("movl %%fs:%c1, %0" : "=r"(v) : "i"(at) : "memory");
    return v;
}
template <uint16_t at>
inline void set_fs_dword(farptr v) {
    asm volatile("movl %0, %%fs:%c1" : : "r"(v), "i"(at) : "memory");
}
template <uint16_t at>
inline uint16_t fs_word() {
    uint16_t v;
    asm volatile("movw %%fs:%c1, %0" : "=r"(v) : "i"(at) : "memory");
    return v;
}
template <uint16_t at>
inline void set_fs_word(uint16_t v) {
    asm volatile("movw %0, %%fs:%c1" : : "r"(v), "i"(at) : "memory");
}
// The word at a place not known in advance, through BX.
inline uint16_t fs_word_at(uint16_t at) {
    uint16_t v;
    asm volatile("movw %%fs:(%w1), %0" : "=r"(v) : "b"(at) : "memory");
    return v;
}

constexpr uint16_t slot(uint8_t n) { return (uint16_t)(4 * n); }

__attribute__((always_inline)) inline void guard_on() {
    irq_off off;
    // The handlers' offsets as they are: a program's code lies below 64 KiB.
    const farptr ours = make_far(cs_value(), 0);
    fs_at(0);
    old23 = fs_dword<slot(ctrl_c_vector)>();
    old24 = fs_dword<slot(critical_error_vector)>();
    set_fs_dword<slot(ctrl_c_vector)>(ours | (uintptr_t)guard_int23h);
    set_fs_dword<slot(critical_error_vector)>(ours | (uintptr_t)guard_int24h);
}

}  // namespace

void dos_guard_on() { guard_on(); }

bool dos_guard_on_unless_busy() {
    const bool busy = dos_busy();
    if (!busy) guard_on();
    return busy;
}

void dos_guard_off(bool busy) {
    if (busy) return;
    irq_off off;
    fs_at(0);
    set_fs_dword<slot(ctrl_c_vector)>(old23);
    set_fs_dword<slot(critical_error_vector)>(old24);
}

void take_break_word() {
    // The BIOS data area: the key buffer's head and tail, and where the
    // buffer starts and ends, as offsets in its segment.
    constexpr uint16_t bios_data = 0x40, head_at = 0x1A, tail_at = 0x1C, start_at = 0x80, end_at = 0x82;
    constexpr uint16_t break_word = 0x0000;
    fs_at(bios_data);
    const uint16_t head = fs_word<head_at>();
    if (head == fs_word<tail_at>() || fs_word_at(head) != break_word) return;
    uint16_t next = (uint16_t)(head + 2);
    if (next >= fs_word<end_at>()) next = fs_word<start_at>();
    set_fs_word<head_at>(next);
}
