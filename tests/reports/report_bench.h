// What the tests of the report programs share: their drive (the program
// fixture's install list) and what they read back of the trace and the
// stack.
#pragma once
#include <cctype>
#include <string>

#include "tests/support/pc_checks.h"
#include "tests/support/program_bench.h"
#include "tests/support/speaker_log.h"

namespace report_tests {

using bench::exit_type;
using bench::pc;
using bench::stop;
using test_support::expect_no_stray_writes;
using test_support::expect_registers;
using test_support::far;
using test_support::at;
using test_support::program_bench;
using test_support::symbol;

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

// The report programs' drive: the three with their test guests, REGSPIN
// and tickhorn.
const test_support::program_list report_programs = {"IRQTONE.COM", "MEMREGS.COM", "REGSNAP.COM", "RAISE73.COM",
                                                    "TICK73.COM",  "WAITKEY.COM", "REGSPIN.COM", "TICKHORN.COM"};

inline uint16_t sym16(const std::string &program, const std::string &name) {
    return uint16_t(test_support::symbol(program, name));
}

// The return address on top of the stack, as a 32-bit near call left it.
inline uint16_t near_return(const pc &m) {
    const bench::registers r = m.regs();
    return m.cpu().read16(bench::linear(r.ss, r.sp()));
}

}  // namespace report_tests
