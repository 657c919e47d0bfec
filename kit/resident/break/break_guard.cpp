#include "kit/resident/break/break_guard.h"
#include "kit/resident/break/dos_busy.h"
#include "kit/resident/break/fixed_places.h"

using namespace fixed;

extern "C" {
farptr guard_old23, guard_old24;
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
