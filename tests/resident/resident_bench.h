// What the tests of the resident programs share: the programs and guests on
// drive C: (the program fixture's install list) and the fixture's and the
// whole-PC checks' names in this namespace.
#pragma once
#include "tests/support/pc_checks.h"
#include "tests/support/program_bench.h"
#include "tests/support/timer_clock.h"

namespace resident_tests {

using bench::pc;
using bench::stop;
using test_support::chain_text;
using test_support::divisor_of;
using test_support::expect_no_stray_writes;
using test_support::expect_registers;
using test_support::far;
using test_support::far_text;
using test_support::at;
using test_support::program_bench;
using test_support::symbol;

// The resident programs' drive: tickhorn and the guests that hook after it,
// crowd the multiplex numbers, probe and spin.
const test_support::program_list resident_programs = {"TICKHORN.COM", "HOOKER.COM", "MUXCLAIM.COM", "PROBE.COM",
                                                      "CHAINS.COM",   "REGSPIN.COM", "REENTER.COM"};

}  // namespace resident_tests
