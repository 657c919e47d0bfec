// A bench fixture for the report programs: the resident programs' fixture
// (symbols by name, runs to the end, REGSPIN) with the report programs and
// their test guests on drive C: as well.
#pragma once
#include <cctype>
#include <string>

#include "resident_bench.h"

namespace report_tests {

using bench::exit_type;
using bench::pc;
using bench::stop;
using resident_tests::expect_no_stray_writes;
using resident_tests::expect_registers;
using resident_tests::far;

// The count 1193181 / hz that sound() loads into timer channel 2.
constexpr uint16_t divisor_of(unsigned hz) { return uint16_t(1193181 / hz); }
constexpr double clocks_per_ms = 1193.182;

// The stretches in which the speaker sounded, in order.
struct tone {
    uint64_t on, off;  // clocks
    uint64_t on_tick, off_tick;
    uint16_t divisor;
    double ms() const { return double(off - on) / clocks_per_ms; }
};
inline std::vector<tone> tones_of(const pc &m, size_t from_event = 0) {
    std::vector<tone> out;
    const auto &ev = m.speaker();
    for (size_t k = from_event; k < ev.size(); ++k) {
        if (ev[k].on && (out.empty() || out.back().off != 0))
            out.push_back({ev[k].clock, 0, ev[k].tick, 0, ev[k].divisor});
        else if (!ev[k].on && !out.empty() && out.back().off == 0) {
            out.back().off = ev[k].clock;
            out.back().off_tick = ev[k].tick;
        }
    }
    return out;
}

// The BIOS tick count at 0040:006C.
inline uint32_t bios_ticks(const pc &m) { return m.cpu().read32(0x46C); }

// DOS calls the trace recorded from entry `from` on.
inline size_t dos_calls_since(const pc &m, size_t from) {
    size_t n = 0;
    for (size_t k = from; k < m.trace().size(); ++k)
        if (m.trace()[k].rfind("INT 21h", 0) == 0) ++n;
    return n;
}

class report_bench : public resident_tests::resident_bench {
protected:
    pc &boot_reports(bool guard = false, bool trace = false) {
        pc &m = boot([&](bench::pc_config &c) {
            c.guard = guard;
            c.trace = trace;
        });
        for (const char *f : {"IRQTONE.COM", "MEMREGS.COM", "REGSNAP.COM", "RAISE73.COM", "TICK73.COM", "WAITKEY.COM", "REGSPIN.COM",
                              "TICKHORN.COM"})
            install(std::filesystem::path(DOS_DIR) / f);
        return m;
    }

    uint16_t sym16(const std::string &program, const std::string &name) { return uint16_t(symbol(program, name)); }

    // The return address on top of the stack, as a 32-bit near call left it.
    static uint16_t near_return(const pc &m) {
        const bench::registers r = m.regs();
        return m.cpu().read16(bench::linear(r.ss, r.sp()));
    }
};

}  // namespace report_tests
