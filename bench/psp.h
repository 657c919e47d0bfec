// The fields of a program segment prefix that the bench's DOS fills in and
// reads back: offsets within the PSP, and the job file table's layout.
#pragma once
#include <cstdint>

namespace bench {

// PSP fields.
constexpr uint16_t psp_end_segment = 0x02;      // first segment past the program's block
constexpr uint16_t psp_terminate = 0x0A;        // INT 22h vector at start
constexpr uint16_t psp_ctrl_c = 0x0E;           // INT 23h vector at start
constexpr uint16_t psp_critical = 0x12;         // INT 24h vector at start
constexpr uint16_t psp_parent = 0x16;
constexpr uint16_t psp_jft = 0x18;              // 20 handle bytes
constexpr uint16_t psp_environment = 0x2C;
constexpr uint16_t psp_saved_stack = 0x2E;      // SS:SP of the program at its last EXEC
constexpr uint16_t psp_jft_size = 0x32;
constexpr uint16_t psp_jft_pointer = 0x34;
constexpr uint16_t jft_entries = 20;
constexpr uint8_t closed_handle = 0xFF;

}  // namespace bench
