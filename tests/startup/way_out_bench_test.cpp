// Every way out of a program puts back what it changed for its run: not
// only return and exit, but a Ctrl-C or Ctrl-Break that DOS ends it on, and
// "Abort" after a critical error.
#include "tests/support/pc_checks.h"
#include "tests/support/program_bench.h"

namespace {

using namespace bench;


// What a program run must leave as it found: the vectors the kit or the
// program take over, the ones DOS keeps in the PSP, and the timer.
constexpr uint8_t watched[] = {0x00, 0x04, 0x05, 0x06, 0x08, 0x22, 0x23, 0x24};

struct snapshot {
    std::map<uint8_t, uint32_t> vectors;
    std::string chain;
};

snapshot take(const pc &m) {
    snapshot s;
    for (uint8_t n : watched) s.vectors[n] = m.vector(n);
    s.chain = test_support::chain_text(m);
    return s;
}

void expect_same(const snapshot &a, const snapshot &b) {
    for (uint8_t n : watched) EXPECT_EQ(a.vectors.at(n), b.vectors.at(n)) << "INT " << std::hex << int(n);
    EXPECT_EQ(a.chain, b.chain);
}

struct break_case {
    const char *name;
    const char *command;
    const char *key;  // or null: the program ends otherwise
    uint64_t ticks_before_key;
    exit_type end = exit_type::ctrl_c;
};

void PrintTo(const break_case &c, std::ostream *os) { *os << c.name; }

class way_out : public test_support::program_bench, public ::testing::WithParamInterface<break_case> {};

TEST_P(way_out, an_end_that_dos_makes_leaves_the_machine_as_the_program_found_it) {
    const break_case &c = GetParam();
    pc &m = boot({"HELLO.COM", "HOOKRUN.COM", "MZPEEK.EXE"}, true);
    const snapshot before = take(m);

    if (c.key) m.press_at(m.clock() + c.ticks_before_key * pc::clocks_per_tick, c.key);
    ASSERT_EQ(m.run_program(c.command, 50), stop::program_ended);
    ASSERT_EQ(m.dos().exits().size(), 1u);
    EXPECT_EQ(m.dos().exits()[0].type, c.end) << "DOS ended it";
    expect_same(before, take(m));
    if (!m.speaker().empty()) EXPECT_FALSE(m.speaker().back().on) << "a tone it started is silenced";

    // The next program loads where the first one was, and ticks go on.
    ASSERT_EQ(m.run_program("HELLO.COM", 10), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().code, 7);
    EXPECT_EQ(m.run_ticks(20), stop::limit);
    for (const auto &w : m.guard()->strays()) ADD_FAILURE() << w.describe();
}

INSTANTIATE_TEST_SUITE_P(
    breaks, way_out,
    ::testing::Values(break_case{"hello_ctrl_c_in_its_first_line", "HELLO.COM", "Ctrl-C", 0},
                      break_case{"hello_ctrl_break_in_its_first_line", "HELLO.COM", "Ctrl-Break", 0},
                      break_case{"mzpeek_ctrl_c_in_its_first_line", "MZPEEK.EXE", "Ctrl-C", 0},
                      break_case{"timer_hook_and_tone_ctrl_c", "HOOKRUN.COM", "Ctrl-C", 3},
                      break_case{"timer_hook_and_tone_ctrl_break", "HOOKRUN.COM", "Ctrl-Break", 3},
                      break_case{"timer_hook_and_tone_critical_error_abort", "HOOKRUN.COM A", nullptr, 0,
                                 exit_type::critical_error}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
