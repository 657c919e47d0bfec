// What a run in DOSBox-X can be held to in time: one bound for each quantity
// the tests read from the speaker recording or get from keys typed by time,
// shared by every DOSBox-X test, and why these bounds.
//
// One clock drives the whole emulated machine.  Timer channels 0 and 2, the
// BIOS tick, the DOS time (function 2Ch follows the tick) and the recorded
// sound all follow emulated time, and emulated time follows the runner's
// clock (tools/dosbox-x/runner.js): the host's, which waits while the host
// holds the emulator back.  The runner types keys by that clock as well.  So
// the Node that runs the emulator (Debian 12's 18.20 and 20.20 were
// measured) and the load beside it change how long a run takes on the host,
// not what the machine inside sees.  Measured under both, idle and with
// every core busy:
//   - a tone timed by the timer (ticks or channel 0) is as long in the
//     recording as the timer made it to within 1 ms, and its frequency is
//     within 0.1 Hz of what its divisor plays;
//   - a key typed MS after a text came 0 to 10 ms later than MS after the
//     program wrote the text, by the program's own timer.
// (With three busy processes for every core keys came up to 15 ms either
// way, and under Node 18 the first tone of a run now and then came out in
// pieces: more than these bounds allow for.)
//
// The DOS time starts from the host's time of day as the emulator starts,
// so where within a DOS second a wait begins varies from run to run, and
// sleep() is as long as that makes it (sleep_shortest_ms).  The same run's
// one-second tone (brkwatch's, on a Ctrl-Break) measured from 883 to
// 1044 ms, under either Node: the break came at another point of the DOS
// second.  Moving the break in 50 ms steps across a second gave 920 to
// 1044 ms.
#pragma once
#include <cmath>
#include <vector>

#include "tonecap/tonecap.h"
#include "tests/support/timer_clock.h"

namespace dosbox_x_timing {

// One timer tick, and what the speaker plays for sound(hz).
using test_support::played_hz;
using test_support::tick_ms;

// How far a recorded tone's frequency may be from played_hz().
constexpr double hz_error = 1.0;

// How far a recorded length of timer-timed sound or silence may be from what
// the timer made it.  Well under half a tick, so that a length counted in
// ticks cannot pass for the next count.
constexpr double timer_error_ms = 5.0;

// How far from its time a typed key may reach the program.
constexpr double key_error_ms = 50.0;

// sleep(seconds) as long as its rule lets it be (tests/support/timer_clock.h),
// as the recording measures it.
constexpr double sleep_shortest_ms(unsigned seconds) {
    return test_support::sleep_shortest_ms(seconds) - timer_error_ms;
}
constexpr double sleep_longest_ms(unsigned seconds) {
    return test_support::sleep_longest_ms(seconds) + timer_error_ms;
}

// A tone recorded in pieces: with every core busy (15 processes beside the
// run, Node 20) brkwatch's one-second tone came out now and then as two
// pieces at its frequency with a hole of half a millisecond between them,
// the two pieces together as long as a whole tone.  Held back 40 ms in every
// 100 (DOSBOX_X_RUN_HOLDUPS), KEYTIME's 300 ms tone came out so in about one
// run of six: one high half period missing, a low one twice as long in its
// place (a hole of 0.75 ms).  No program of the set leaves a silence that
// short between two tones of one frequency (their shortest is tickhorn's 4
// seconds, the break tones are a second or more apart, KEYTIME's 20 ms), so
// for runs of those programs such pieces are one tone.
constexpr double torn_gap_ms = 2.0;
inline std::vector<tonecap::tone> joined_pieces(const std::vector<tonecap::tone> &tones) {
    std::vector<tonecap::tone> out;
    for (const tonecap::tone &t : tones) {
        if (!out.empty()) {
            tonecap::tone &last = out.back();
            const double gap = t.start_ms - (last.start_ms + last.length_ms);
            if (gap < torn_gap_ms && std::fabs(t.frequency_hz - last.frequency_hz) < hz_error) {
                const double end = t.start_ms + t.length_ms;
                last.frequency_hz = (last.frequency_hz * last.length_ms + t.frequency_hz * t.length_ms) /
                                    (last.length_ms + t.length_ms);
                last.length_ms = end - last.start_ms;
                continue;
            }
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace dosbox_x_timing
