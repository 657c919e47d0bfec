// The timer's clock as the programs count it (kit/machine/pit.h), one way both
// ways: the count that sound() loads for a frequency, the frequency that a
// count plays, and the length of one timer tick.  Host code only; no bench.
#pragma once
#include <cstdint>

#include "kit/machine/pit.h"
#include "kit/resident/sound/dostime.h"

namespace test_support {

// The count pit::clock_hz / hz that sound() loads into timer channel 2.
constexpr uint16_t divisor_of(unsigned hz) { return uint16_t(pit::clock_hz / hz); }

// The frequency a channel 2 count plays (0 stands for 65536), and so what
// the speaker plays for sound(hz).
constexpr double hz_of(uint32_t divisor) { return double(pit::clock_hz) / double(divisor ? divisor : 65536); }
constexpr double played_hz(unsigned hz) { return hz_of(divisor_of(hz)); }

// One timer tick: a pass of channel 0 with the BIOS's reload value, 65536.
constexpr double tick_ms = 65536.0 * 1000.0 / pit::clock_hz;

// How long sleep(seconds) can last by its rule, before any error of
// measuring it.  It ends on the first tick at which the second has changed
// `seconds` times and the hundredths are back up to where they started, or
// at sleep_watch::max_target if they started higher: up to 10 hundredths
// short.  The DOS time moves in ticks, so the wait begins up to a tick after
// the reading it starts from, and ends up to a tick after the time it waits
// for.  (With DOS's own ticks to hundredths, 54.9 ms a tick, the waits come
// to 16 to 19 ticks: 879 to 1044 ms.)
constexpr double sleep_shortest_ms(unsigned seconds) {
    return seconds * 1000.0 - (100 - sleep_watch::max_target) * 10.0 - tick_ms;
}
constexpr double sleep_longest_ms(unsigned seconds) { return seconds * 1000.0 + tick_ms; }

}  // namespace test_support
