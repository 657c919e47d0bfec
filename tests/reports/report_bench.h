// A bench fixture for the report programs: the resident programs' fixture
// (symbols by name, runs to the end, REGSPIN) with the report programs and
// their test guests on drive C: as well.
#pragma once
#include <cctype>
#include <string>

#include "resident_bench.h"
#include "tests/support/speaker_log.h"

namespace report_tests {

using bench::exit_type;
using bench::pc;
using bench::stop;
using resident_tests::expect_no_stray_writes;
using resident_tests::expect_registers;
using resident_tests::far;

// The speaker's tones and the tick count, read back (tests/support).
using test_support::bios_ticks;
using test_support::clocks_per_ms;
using test_support::divisor_of;
using test_support::tone;
using test_support::tones_of;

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
