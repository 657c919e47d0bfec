// A bench fixture for the break programs: a PC with the resident programs,
// the guests that hook around them and a foreground to interrupt, set to a
// given date; helpers to press Ctrl-Break into a running foreground and to
// read back the tones it gave.
#pragma once
#include <string>
#include <vector>

#include "resident_bench.h"
#include "tests/support/speaker_log.h"

namespace resident_tests {

// UTF-8 text with Cyrillic letters as code page 866 bytes: what the Russian
// messages must be stored as.  Written out here, apart from the compiler's
// own conversion, so that a unit built without it shows.
inline std::string cp866(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        if (c < 0x80) { out += char(c); ++i; continue; }
        const unsigned cp = (c & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
        i += 2;
        if (cp >= 0x410 && cp <= 0x42F) out += char(0x80 + cp - 0x410);       // А..Я
        else if (cp >= 0x430 && cp <= 0x43F) out += char(0xA0 + cp - 0x430);  // а..п
        else if (cp >= 0x440 && cp <= 0x44F) out += char(0xE0 + cp - 0x440);  // р..я
        else if (cp == 0x401) out += char(0xF0);                              // Ё
        else if (cp == 0x451) out += char(0xF1);                              // ё
        else out += '?';
    }
    return out;
}

// The speaker's tones and the tick count, read back (tests/support).
using test_support::bios_ticks;
using test_support::divisor_of;
using test_support::tones_since;

class break_bench : public resident_bench {
protected:
    static constexpr uint64_t ms = bench::pit_hz / 1000;  // clocks

    pc &boot_break(bool guard = false, bench::dos_date date = {2000, 1, 1}, bool trace = false) {
        pc &m = boot([&](bench::pc_config &c) {
            c.guard = guard;
            c.date = date;
            c.trace = trace;
        });
        for (const char *f : {"BRKBELL.COM", "BRKWATCH.COM", "TICKHORN.COM", "BRKCOUNT.COM", "TICKEAT.COM", "RTCFAIL.COM",
                              "HOOKER.COM", "MUXCLAIM.COM", "PROBE.COM", "REGSPIN.COM", "KEYS.COM"})
            install(std::filesystem::path(DOS_DIR) / f);
        return m;
    }

    static uint32_t at(uint16_t psp, const std::string &program, const std::string &name) {
        return bench::linear(psp, uint16_t(symbol(program, name)));
    }

    // Presses Ctrl-Break `after` clocks from now and runs `ticks` ticks.
    static void press_break(pc &m, uint64_t after, uint64_t ticks) {
        m.press_at(m.clock() + after, "Ctrl-Break");
        EXPECT_EQ(m.run_ticks(ticks), stop::limit);
    }
};

}  // namespace resident_tests
