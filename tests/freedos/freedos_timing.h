// What a run in FreeDOS under QEMU can be held to in time: one bound for each
// quantity the tests read from the trace of the speaker or get from keys
// typed by time, shared by every FreeDOS test, and why these bounds.
//
// The runner starts QEMU with -icount shift=8 (tools/freedos/runner.js): the
// machine's clock counts the instructions, 256 ns each, so the machine runs
// 3.9 million instructions a second of its own time, and a host that holds
// QEMU back holds that time back with it.  The timer, the BIOS tick, the DOS
// time and the speaker all follow it; the runner reads the machine's time
// from QEMU's trace (IRQ 0's edges, and every count a program reads from
// timer channel 0) and types keys by it.  Measured (QEMU 7.2, FreeDOS kernel
// 2042, a machine of 15 cores; idle, with 15 and with 45 busy processes
// beside the run):
//   - tickhorn's tones lasted 36.00 ticks (35.99 to 36.00) and its silences
//     72.00 ticks, at divisor 596, in every run; the BIOS tick count moved
//     by as many ticks as the trace had edges;
//   - over 48 more runs of tickhorn's tones (several programs around them,
//     eight runs at once, with 15 or 45 busy processes), 192 lengths and
//     starts: within 0.03 tick of whole ticks but for three, of 0.10 tick.
//     A tone switched between two edges of IRQ 0 with no program reading
//     the timer meanwhile is placed by the host's time between them, and a
//     host that held QEMU back for a few milliseconds there moves it by as
//     much;
//   - KEYTIME's keys, typed 300 ms after each "mark N", came 293 to 305 ms
//     after the mark by its own timer (76 keys), and its tones lasted 0.5 to
//     3.3 ms longer in the trace than its own reading (the code between its
//     last reading of the timer and switching the speaker off, a BIOS key
//     check among it, at 3.9 million instructions a second).
// Without -icount (the machine's time is the host's) the same runs with 45
// busy processes gave tones of 35.84 ticks, silences of 72.46 and 73.50,
// 8 ticks fewer counted by the BIOS than the timer gave in 5 s, keys from
// 26 ms early to 15 ms late and a tone 36 ms longer than the program timed
// it: the bounds below would not hold there.  All the figures are in
// tools/freedos/README.md.
#pragma once

#include "tests/support/timer_clock.h"

namespace freedos_timing {

// One timer tick, and what the speaker plays for sound(hz).
using test_support::played_hz;
using test_support::tick_ms;

// How far a tone's length, or a silence's, counted in ticks may be from the
// ticks a handler on the timer made it: above the 0.10 tick a held-back host
// gave, and far under one tick, so that a count cannot pass for the next.
constexpr double tick_error = 0.15;

// How far apart in ticks the starts of two tones that a handler on the
// timer switched on may be from what it counted.  The machine's time runs
// on while it idles (a halted processor waits for the next timer event by
// the host's clock), so a tone switched on at a tick that found the
// machine idle at the prompt can start a little later within that tick:
// with every core busy tickhorn's first tone, switched on at the first tick
// after its installation, started 0.2 tick late (35.79 to 36.00 ticks
// long), the ones after it on time.  Half a tick holds that and still tells
// 108 ticks from the 110 that a break's 100 ms lost to the clock would give.
constexpr double rhythm_error_ticks = 0.5;

// How far the trace's length of a tone that a program timed by timer
// channel 0 may be from what the program read (the program's own code after
// its last reading is in it).
constexpr double timer_error_ms = 6.0;

// How far from its time a typed key may reach the program.
constexpr double key_error_ms = 50.0;

}  // namespace freedos_timing
