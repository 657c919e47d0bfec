// What a bench test reads back of the speaker and the timer: the count that
// sound() loads for a frequency (timer_clock.h), the BIOS tick count, and the speaker's
// event list as tones or as changes.  Shared by the tests of the resident,
// report and system programs.
#pragma once
#include <cstdint>
#include <vector>

#include "bench/pc.h"
#include "tests/support/timer_clock.h"

namespace test_support {

// The bench's virtual time counts its own timer clock, bench::pit_hz.
constexpr double clocks_per_ms = bench::pit_hz / 1000.0;

// The BIOS tick count at 0040:006C.
inline uint32_t bios_ticks(const bench::pc &m) { return m.cpu().read32(0x46C); }

// A tone as the speaker played it: from switching on to switching off.
struct tone {
    uint64_t on = 0, off = 0;  // clocks; off 0 while it still sounds
    uint64_t on_tick = 0, off_tick = 0;
    uint16_t divisor = 0;
    double ms() const { return double(off - on) / clocks_per_ms; }
};

// The tones that started at or after clock `from`; a tone retuned while it
// sounds keeps one entry with the divisor it ended with.
inline std::vector<tone> tones_since(const bench::pc &m, uint64_t from) {
    std::vector<tone> tones;
    bool sounding = false;
    for (const auto &e : m.speaker()) {
        if (e.clock < from) { sounding = e.on; continue; }
        if (e.on && !sounding) {
            tone t;
            t.on = e.clock;
            t.on_tick = e.tick;
            t.divisor = e.divisor;
            tones.push_back(t);
        } else if (e.on && !tones.empty() && tones.back().off == 0) {
            tones.back().divisor = e.divisor;
        }
        if (!e.on && sounding && !tones.empty() && tones.back().off == 0) {
            tones.back().off = e.clock;
            tones.back().off_tick = e.tick;
        }
        sounding = e.on;
    }
    return tones;
}

// The stretches in which the speaker sounded, from event `from_event` on, each
// with the divisor it started with.
inline std::vector<tone> tones_of(const bench::pc &m, size_t from_event = 0) {
    std::vector<tone> out;
    const auto &ev = m.speaker();
    for (size_t k = from_event; k < ev.size(); ++k) {
        if (ev[k].on && (out.empty() || out.back().off != 0)) {
            tone t;
            t.on = ev[k].clock;
            t.on_tick = ev[k].tick;
            t.divisor = ev[k].divisor;
            out.push_back(t);
        } else if (!ev[k].on && !out.empty() && out.back().off == 0) {
            out.back().off = ev[k].clock;
            out.back().off_tick = ev[k].tick;
        }
    }
    return out;
}

// A change of what the speaker plays: switched on, retuned, or switched off.
struct change {
    uint64_t clock, tick;
    bool on;
    uint16_t divisor;
};

// The changes among events [from, to) of the speaker's list.
inline std::vector<change> changes_between(const bench::pc &m, size_t from, size_t to) {
    std::vector<change> c;
    const auto &ev = m.speaker();
    bool on = from > 0 && ev[from - 1].on;
    uint16_t divisor = from > 0 ? ev[from - 1].divisor : 0;
    for (size_t k = from; k < to && k < ev.size(); ++k) {
        if (ev[k].on != on || (ev[k].on && ev[k].divisor != divisor))
            c.push_back({ev[k].clock, ev[k].tick, ev[k].on, ev[k].divisor});
        on = ev[k].on;
        divisor = ev[k].divisor;
    }
    return c;
}

}  // namespace test_support
