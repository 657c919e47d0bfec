// What the tests of the break programs share: their drive and PC, set to a
// given date; helpers to press Ctrl-Break into a running foreground and to
// read back the tones it gave.
#pragma once
#include <string>
#include <vector>

#include "tests/support/cp866.h"
#include "resident_bench.h"
#include "tests/support/speaker_log.h"

namespace resident_tests {

// The speaker's tones and the tick count, read back (tests/support).
using test_support::bios_ticks;
using test_support::cp866;
using test_support::divisor_of;
using test_support::tones_since;

// The speaker's changes from `from` on: the break's tone retunes a tone that
// sounds already (no silence in between) and then silences it.
inline bool retuned_then_silenced(const pc &m, uint64_t from, uint16_t divisor) {
    std::vector<bench::speaker_event> after;
    for (const auto &e : m.speaker())
        if (e.clock >= from) after.push_back(e);
    return after.size() == 2 && after[0].on && after[0].divisor == divisor && !after[1].on;
}


// One millisecond in timer clocks.
constexpr uint64_t ms = bench::pit_hz / 1000;

// The break programs' drive: the resident programs, the guests that hook
// around them and a foreground to interrupt.
const test_support::program_list break_programs = {"BRKBELL.COM", "BRKWATCH.COM", "TICKHORN.COM", "BRKCOUNT.COM",
                                                   "TICKEAT.COM", "HOOKER.COM",   "MUXCLAIM.COM", "PROBE.COM",
                                                   "REGSPIN.COM", "KEYS.COM",     "BRKSTEP.COM"};

// Their PC, set to a given date; `adjust` may change more of the
// configuration (a BIOS that sends the EOI first, ...).
template <class F = void (*)(bench::pc_config &)>
auto break_config(bool guard = false, bench::dos_date date = {2000, 1, 1}, F adjust = [](bench::pc_config &) {}) {
    return [=](bench::pc_config &c) {
        c.guard = guard;
        c.date = date;
        adjust(c);
    };
}

// Presses Ctrl-Break `after` clocks from now and runs `ticks` ticks.
inline void press_break(pc &m, uint64_t after, uint64_t ticks) {
    m.press_at(m.clock() + after, "Ctrl-Break");
    EXPECT_EQ(m.run_ticks(ticks), stop::limit);
}

}  // namespace resident_tests
