// regsnap's BP is main's frame pointer on every DOS: at or above SP and
// inside main's frame, whose size, from main's return address down to SP at
// the snapshot, is the code's own.  The bench measures that frame on the
// same program; a run on a runner's DOS (dosbox_x::run, freedos::run) then
// shows BP as far above SP as on the bench.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "runner-common/runner_process.h"
#include "tests/support/program_bench.h"

namespace report_tests {

struct main_frame {
    uint16_t size;         // main's return address down to SP at the snapshot
    uint16_t bp_above_sp;  // at the snapshot
};

// On a booted bench with REGSNAP.COM on its drive.
inline main_frame regsnap_main_frame(bench::pc &m) {
    const std::string regsnap = "REGSNAP.COM";
    main_frame f{};
    EXPECT_TRUE(m.start(regsnap));
    const uint16_t psp = m.dos().current_psp();
    EXPECT_EQ(m.run_until_address(psp, uint16_t(test_support::symbol(regsnap, "main")), 10), bench::stop::address);
    const uint16_t called_sp = m.regs().sp();
    EXPECT_EQ(m.run_until_address(psp, uint16_t(test_support::symbol(regsnap, "regsnap_snapshot")), 10),
              bench::stop::address);
    f.size = uint16_t(called_sp - m.regs().sp());
    f.bp_above_sp = uint16_t(m.regs().ebp - m.regs().sp());
    return f;
}

template <class Run>
void expect_regsnap_bp_in(const main_frame &frame) {
    Run r("regsnap_bp");
    r.program("REGSNAP.COM").command("REGSNAP.COM");
    const auto out = r.go();
    ASSERT_EQ(out.status, runner_process::statuses::ok) << out.describe();
    std::smatch f;
    ASSERT_TRUE(std::regex_search(out.console, f, std::regex("SP=([0-9A-F]{4})\\s+BP=([0-9A-F]{4})\r\n")))
        << out.console;
    const unsigned sp = unsigned(std::stoul(f[1], nullptr, 16)), bp = unsigned(std::stoul(f[2], nullptr, 16));
    EXPECT_GE(bp, sp) << out.console;
    EXPECT_LT(bp - sp, frame.size) << out.console;
    EXPECT_EQ(bp - sp, frame.bp_above_sp) << out.console;
}

}  // namespace report_tests
