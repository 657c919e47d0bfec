#include "kit/resident/break/break_guard.h"
#include "kit/resident/break/dos_busy.h"
#include "kit/resident/break/fixed_places.h"

using namespace fixed;

namespace {

constexpr uint8_t critical_error_vector = 0x24;

// The vectors the guard stands in for: one handler activation at a time
// puts it on, so they need no room on the stack.
farptr old23, old24;

__attribute__((always_inline)) inline void guard_on() {
    irq_off off;
    // The handlers' offsets as they are: a program's code lies below 64 KiB.
    const farptr ours = make_far(cs_value(), 0);
    fs_at<0>();
    old23 = dword<slot(ctrl_c_vector)>();
    old24 = dword<slot(critical_error_vector)>();
    set_dword<slot(ctrl_c_vector)>(ours | (uintptr_t)guard_int23h);
    set_dword<slot(critical_error_vector)>(ours | (uintptr_t)guard_int24h);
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
    fs_at<0>();
    set_dword<slot(ctrl_c_vector)>(old23);
    set_dword<slot(critical_error_vector)>(old24);
}

void take_break_word() {
    // The BIOS data area: the key buffer's head and tail, and where the
    // buffer starts and ends, as offsets in its segment.
    constexpr uint16_t bios_data = 0x40, head_at = 0x1A, tail_at = 0x1C, start_at = 0x80, end_at = 0x82;
    constexpr uint16_t break_word = 0x0000;
    fs_at<bios_data>();
    const uint16_t head = word<head_at>();
    if (head == word<tail_at>() || word_at(head) != break_word) return;
    uint16_t next = (uint16_t)(head + 2);
    if (next >= word<end_at>()) next = word<start_at>();
    set_word<head_at>(next);
}
