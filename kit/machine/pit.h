// The 8254 programmable interval timer: ports, command bytes and the
// arithmetic of its down-counters.  Pure code, also compiled on the host.
//
// The timer's three channels count a 1193181 Hz clock.  Channel 0 drives the
// timer tick (IRQ 0), channel 2 the speaker.  A channel counts down from its
// reload value and starts again from it; a reload value of 0 stands for 65536.
//   Mode 2 (rate generator): the count steps by 1 and runs reload .. 1, so one
//     pass takes `reload` clocks.
//   Mode 3 (square wave, what the BIOS programs for channel 0): the count steps
//     by 2 and runs reload .. 2 twice per output period, once with the output
//     high and once with it low, so one pass takes reload / 2 clocks.  (An odd
//     reload value makes the two passes one clock longer and shorter than
//     that; the arithmetic here does not follow that clock.)
#pragma once
#include <stdint.h>

namespace pit {

constexpr uint32_t clock_hz = 1193181;
constexpr uint32_t clocks_per_ms = 1193;

constexpr uint16_t channel0_port = 0x40;
constexpr uint16_t channel2_port = 0x42;
constexpr uint16_t command_port = 0x43;

// Command bytes (port 43h).  Bits 7-6 select the channel (11 = read-back),
// bits 5-4 the access (00 = latch the count, 11 = low byte then high byte),
// bits 3-1 the mode, bit 0 BCD counting.
constexpr uint8_t latch_channel0 = 0x00;
constexpr uint8_t channel2_square_wave = 0xB6;  // channel 2, low/high byte, mode 3, binary
// Read-back: bit 5 clear would latch counts, bit 4 clear latches the status,
// bit 1 selects channel 0.  The next read of port 40h returns its status byte.
constexpr uint8_t read_back_channel0_status = 0xE2;

// The BIOS programs channel 0 in mode 3 with reload 0, that is 65536: one
// output period of 65536 clocks, 1193181 / 65536 = about 18.2 ticks a second.
constexpr uint16_t bios_reload = 0;

enum class mode : uint8_t { rate_generator = 2, square_wave = 3 };

// Status byte of the read-back command: bit 7 output, bit 6 null count,
// bits 5-4 access, bits 3-1 mode (x10 = 2, x11 = 3), bit 0 BCD.  Returns
// false unless the channel counts in binary with low/high byte access in
// mode 2 or 3, the only settings delay() can follow.
constexpr bool mode_from_status(uint8_t status, mode &out) {
    const bool low_high_access = ((status >> 4) & 3) == 3;
    const bool binary = (status & 1) == 0;
    const uint8_t m = (status >> 1) & 7;
    if (!low_high_access || !binary) return false;
    if ((m & 3) == 2) { out = mode::rate_generator; return true; }
    if ((m & 3) == 3) { out = mode::square_wave; return true; }
    return false;
}

// Clocks that passed between an earlier reading `from` and a later reading
// `to` of a channel that counts down with the given mode and reload value
// (as programmed: 0 stands for 65536).  When the count has wrapped from the
// bottom back to the reload value, `to` is above `from`; with reload 0 the
// reload value itself reads as 0.  Readings a pass or more apart (reload / 2
// clocks in mode 3) cannot be told from closer ones: the caller reads often
// enough.
constexpr uint32_t elapsed_clocks(uint16_t from, uint16_t to, mode m, uint16_t reload) {
    const uint32_t span = reload == 0 ? 65536 : reload;
    const uint32_t counted = (from % span + span - to % span) % span;
    return m == mode::square_wave ? counted / 2 : counted;
}

}  // namespace pit
