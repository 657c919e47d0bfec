// A Ctrl-Break step by step, in DOSBox-X and on the bench: BRKSTEP takes it
// apart in each case below (what its INT 1Bh recorder does, then the calls
// it makes), all in one DOSBox-X run and one bench session, and the bench
// must print what DOSBox-X prints.  So the bench's break (bench/bios.cpp,
// bench/dos_console.cpp) is the one measured there: the key buffer emptied,
// the break flag and the 0000h word set before INT 1Bh, IRQ 1 in service
// while it runs (keys and breaks typed meanwhile wait), the pending break
// DOS acts on at the next console output whatever the chain did, and the
// word read as 03h.  No case sees what the one before left: its break
// empties the key buffer first, and BRKSTEP's own lines meet a break still
// pending while its INT 23h counts.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/program_bench.h"
#include "dosbox-x/dosbox_x.h"

namespace {

struct step_case {
    const char *args;  // BRKSTEP's HANDLER and STEPS; it waits two seconds
    const char *keys;  // typed from 300 ms after it announces itself
};

const step_case cases[] = {
    // Inside INT 1Bh: IRQ 1 in service, the flag set, the buffer emptied
    // but for the word; after it, the word and the key typed later.
    {"- pgpgp", "a,b,Ctrl-Break,c"},
    // The pending break: a write of no bytes leaves it, the first write
    // with bytes meets it, the second write finds nothing.
    {"- 0ww", "Ctrl-Break"},
    {"- 2w", "Ctrl-Break"},
    {"- 9w", "Ctrl-Break"},
    // Reads give the word as 03h, and leave the break pending.
    {"- rkw", "Ctrl-Break,c"},
    // Neither function 0Bh nor the time takes it.
    {"- stw", "Ctrl-Break"},
    // Nor do the date, IOCTL 4400h (what standard output is) and the BIOS
    // teletype.
    {"- DdBw", "Ctrl-Break"},
    // The pending break is neither the word nor the flag.
    {"e rw", "Ctrl-Break,c"},
    {"u w", "Ctrl-Break"},
    // The INT 1Bh the system starts with clears the flag, and that is all.
    {"c gw", "Ctrl-Break"},
    // Keys and a second break typed while the handler waits with
    // interrupts enabled: ticks come, no keyboard interrupt does; the
    // second break gets the handler after the first has returned.
    {"s gp", "Ctrl-Break,a,Ctrl-Break"},
};

constexpr unsigned first_key_ms = 300, key_step_ms = 100;

std::vector<std::string> split(const std::string &keys) {
    std::vector<std::string> out;
    std::stringstream in(keys);
    for (std::string k; std::getline(in, k, ',');) out.push_back(k);
    return out;
}

class BreakStepsOnTheBench : public test_support::program_bench {
public:
    // The bench's transcript of the same commands, each case's keys pressed
    // from `first_key_ms` after its announcement on.
    std::string run_cases() {
        bench::pc &m = boot({"BRKSTEP.COM"}, [](bench::pc_config &c) { c.dosbox_x_break = true; });
        for (const step_case &c : cases) {
            const size_t from = m.transcript().size();
            EXPECT_TRUE(m.start(std::string("BRKSTEP.COM ") + c.args + " 2"));
            while (m.transcript().find("BRKSTEP: waiting", from) == std::string::npos)
                if (m.run_ticks(1) != bench::stop::limit) return "BRKSTEP did not announce itself";
            const uint64_t at = m.clock() + first_key_ms * (bench::pit_hz / 1000);
            unsigned k = 0;
            for (const std::string &key : split(c.keys))
                m.press_at(at + k++ * key_step_ms * (bench::pit_hz / 1000), key);
            EXPECT_EQ(m.run_until_exit(100), bench::stop::program_ended) << c.args;
        }
        return m.transcript();
    }
};

TEST_F(BreakStepsOnTheBench, AreTheStepsDosboxXTakes) {
    dosbox_x::run r("break_steps");
    r.program("BRKSTEP.COM");
    for (const step_case &c : cases)
        r.command(std::string("BRKSTEP.COM ") + c.args + " 2").keys_after("BRKSTEP: waiting", first_key_ms, c.keys);
    r.timeout(90);
    const dosbox_x::result out = r.go();
    ASSERT_EQ(out.status, dosbox_x::ok) << out.describe();
    EXPECT_EQ(run_cases(), out.console);
}

}  // namespace
