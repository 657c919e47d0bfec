// The timer's clock as the programs count it (kit/machine/pit.h), one way both
// ways: the count that sound() loads for a frequency, the frequency that a
// count plays, and the length of one timer tick.  Host code only; no bench.
#pragma once
#include <cstdint>

#include "kit/machine/pit.h"

namespace test_support {

// The count pit::clock_hz / hz that sound() loads into timer channel 2.
constexpr uint16_t divisor_of(unsigned hz) { return uint16_t(pit::clock_hz / hz); }

// The frequency a channel 2 count plays (0 stands for 65536), and so what
// the speaker plays for sound(hz).
constexpr double hz_of(uint32_t divisor) { return double(pit::clock_hz) / double(divisor ? divisor : 65536); }
constexpr double played_hz(unsigned hz) { return hz_of(divisor_of(hz)); }

// One timer tick: a pass of channel 0 with the BIOS's reload value, 65536.
constexpr double tick_ms = 65536.0 * 1000.0 / pit::clock_hz;

}  // namespace test_support
