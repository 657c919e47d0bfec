// A Ctrl-Break step by step, in DOSBox-X and on the bench in its DOSBox-X
// option (pc_config::dosbox_x_break): BRKSTEP takes it apart in each case
// measured there (tests/bench/brkstep_cases.h: what its INT 1Bh recorder
// does, then the calls it makes), all in one DOSBox-X run and one bench
// session, and the bench must print what DOSBox-X prints.  So the bench's
// DOSBox-X way (bench/bios.cpp, bench/dos_console.cpp) is the one measured
// there: the key buffer emptied, the break flag and the 0000h word set
// before INT 1Bh, IRQ 1 in service while it runs (keys and breaks typed
// meanwhile wait), the pending break DOS acts on at the next console
// output whatever the chain did, and the word read as 03h.  No case sees
// what the one before left: its break empties the key buffer first, and
// BRKSTEP's own lines meet a break still pending while its INT 23h counts.
#include <gtest/gtest.h>

#include "tests/bench/brkstep_cases.h"
#include "tests/support/program_bench.h"
#include "dosbox-x/dosbox_x.h"

namespace {

using brkstep::cases;
using brkstep::first_key_ms;
using brkstep::key_step_ms;

class BreakStepsOnTheBench : public test_support::program_bench {
public:
    // The bench's transcript of the same commands, each case's keys pressed
    // from `first_key_ms` after its announcement on.
    std::string run_cases() {
        bench::pc &m = boot({"BRKSTEP.COM"}, [](bench::pc_config &c) { c.dosbox_x_break = true; });
        for (const brkstep::step_case &c : cases) {
            if (!c.dosbox_x) continue;
            const size_t from = m.transcript().size();
            EXPECT_TRUE(m.start(std::string("BRKSTEP.COM ") + c.args));
            while (m.transcript().find("BRKSTEP: waiting", from) == std::string::npos)
                if (m.run_ticks(1) != bench::stop::limit) return "BRKSTEP did not announce itself";
            const uint64_t at = m.clock() + first_key_ms * (bench::pit_hz / 1000);
            unsigned k = 0;
            for (const std::string &key : brkstep::split_keys(c.keys))
                m.press_at(at + k++ * key_step_ms * (bench::pit_hz / 1000), key);
            EXPECT_EQ(m.run_until_exit(100), bench::stop::program_ended) << c.args;
        }
        return m.transcript();
    }
};

TEST_F(BreakStepsOnTheBench, AreTheStepsDosboxXTakes) {
    dosbox_x::run r("break_steps");
    r.program("BRKSTEP.COM");
    for (const brkstep::step_case &c : cases)
        if (c.dosbox_x)
            r.command(std::string("BRKSTEP.COM ") + c.args).keys_after("BRKSTEP: waiting", first_key_ms, c.keys);
    r.timeout(90);
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_EQ(run_cases(), out.console);
}

}  // namespace
