// Linear addresses in the BIOS data area (segment 0040h) and a few limits.
#pragma once
#include <cstdint>

namespace bench::bda {

constexpr uint32_t base = 0x400;
constexpr uint32_t memory_kb = base + 0x13;          // word: conventional memory in KB
constexpr uint32_t shift_flags = base + 0x17;        // byte: Ctrl, Alt, Shift state
constexpr uint32_t kbd_head = base + 0x1A;           // word: offset of the oldest key
constexpr uint32_t kbd_tail = base + 0x1C;           // word: offset where the next key goes
constexpr uint16_t kbd_buffer_start = 0x1E;          // 16 words at 0040:001E
constexpr uint16_t kbd_buffer_end = 0x3E;
constexpr uint32_t video_mode = base + 0x49;         // byte
constexpr uint32_t video_columns = base + 0x4A;      // word
constexpr uint32_t cursor_page0 = base + 0x50;       // column byte, row byte
constexpr uint32_t active_page = base + 0x62;        // byte
constexpr uint32_t tick_count = base + 0x6C;         // dword: ticks since midnight
constexpr uint32_t midnight_flag = base + 0x70;      // byte: set when the count passed midnight
constexpr uint32_t break_flag = base + 0x71;         // byte: bit 7 set by Ctrl-Break
constexpr uint32_t kbd_buffer_start_ptr = base + 0x80;
constexpr uint32_t kbd_buffer_end_ptr = base + 0x82;
constexpr uint32_t video_rows_minus_1 = base + 0x84;  // byte

constexpr uint32_t ticks_per_day = 0x1800B0;         // 24 hours of 1193182 / 65536 Hz ticks

}  // namespace bench::bda
