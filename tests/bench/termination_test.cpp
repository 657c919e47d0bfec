// How programs end: every way out puts INT 22h, 23h and 24h back from the
// PSP and goes on at the terminate address the PSP holds at that moment, on
// the parent's stack; and critical errors, with DOS's own answer and the
// program's.
#include "tests/support/program_bench.h"

#include "bench/psp.h"

namespace bench {
namespace {

class termination : public test_support::program_bench {};

// ENDS.COM's notes, at 0110h of its (freed or kept) block.
struct ends_notes {
    uint8_t ran;
    uint16_t ss, sp;
};
ends_notes notes_of(const pc &m, uint16_t psp) {
    const cpu &c = m.cpu();
    return {c.read8(linear(psp, 0x110)), c.read16(linear(psp, 0x111)), c.read16(linear(psp, 0x113))};
}

TEST_F(termination, every_way_out_restores_the_vectors_and_runs_the_program_s_terminate_routine) {
    const struct {
        const char *command;
        const char *key;  // typed while it waits in function 08h
        exit_type type;
        uint8_t code;
    } cases[] = {
        {"ENDS.COM 4", nullptr, exit_type::normal, 7},
        {"ENDS.COM 2", nullptr, exit_type::normal, 0},
        {"ENDS.COM 0", nullptr, exit_type::normal, 0},
        {"ENDS.COM K", nullptr, exit_type::resident, 7},
        {"ENDS.COM C", "Ctrl-C", exit_type::ctrl_c, 0},
        {"ENDS.COM R", "Ctrl-C", exit_type::ctrl_c, 0},
        {"ENDS.COM A", nullptr, exit_type::critical_error, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        pc &m = boot({"ENDS.COM", "HELLO.COM"});
        const uint8_t at_prompt = m.dos().indos();
        const uint32_t int23 = m.vector(0x23), int24 = m.vector(0x24);
        if (c.key) ASSERT_TRUE(m.type({c.key}));
        ASSERT_TRUE(m.start(c.command));
        const uint16_t psp = m.dos().current_psp();
        const uint16_t shell = m.dos().shell_psp();
        const uint16_t parent_sp = m.cpu().read16(linear(shell, psp_saved_stack));
        const uint16_t parent_ss = m.cpu().read16(linear(shell, psp_saved_stack + 2));
        ASSERT_EQ(m.run_until_exit(20), stop::program_ended);
        ASSERT_EQ(m.dos().exits().size(), 1u);
        EXPECT_EQ(m.dos().exits()[0].type, c.type);
        EXPECT_EQ(m.dos().exits()[0].code, c.code);
        EXPECT_EQ(m.vector(0x22), m.cpu().read32(linear(psp, psp_terminate)))
            << "from PSP:000Ah as it was at the end, not the vector the program set";
        EXPECT_EQ(m.cpu().read32(linear(psp, psp_terminate)) >> 16, psp) << "the program's own routine";
        EXPECT_EQ(m.vector(0x23), int23);
        EXPECT_EQ(m.vector(0x24), int24);
        const ends_notes n = notes_of(m, psp);
        EXPECT_EQ(n.ran, 1) << "the program's own terminate routine ran, and once";
        EXPECT_EQ(n.ss, parent_ss) << "on the parent's stack";
        EXPECT_EQ(n.sp, parent_sp);
        EXPECT_TRUE(m.at_prompt()) << "its far jump reached the shell";
        EXPECT_EQ(m.dos().indos(), at_prompt);
        EXPECT_EQ(m.dos().critical_error_flag(), 0);
        ASSERT_EQ(m.run_program("HELLO.COM", 10), stop::program_ended) << "the next program starts";
        EXPECT_EQ(m.transcript().substr(m.transcript().size() - 7), "world\r\n");
    }
}

// CRIT.COM's notes, at 0110h.
struct crit_notes {
    uint8_t count, ah, al, di, flag, indos, carry;
    uint16_t error;
};
crit_notes notes_of_crit(const pc &m, uint16_t psp) {
    const cpu &c = m.cpu();
    auto b = [&](uint16_t at) { return c.read8(linear(psp, at)); };
    return {b(0x110), b(0x111), b(0x112), b(0x113), b(0x114), b(0x115), b(0x116), c.read16(linear(psp, 0x117))};
}

// An open on drive A: (no diskette) raises INT 24h: disk error while
// reading the DOS area, Fail, Retry and Ignore allowed, drive 0, "drive not
// ready"; the critical-error flag is up and InDOS down while the handler
// runs.  Each answer has its effect on the call: failed, "path not found",
// as FreeDOS's kernel gives it.
TEST_F(termination, critical_error_answers) {
    const struct {
        const char *command;
        uint8_t calls;
        exit_type type;
        bool carry;
        uint16_t error;
    } cases[] = {
        {"CRIT.COM F", 1, exit_type::normal, true, 3},
        {"CRIT.COM RRF", 3, exit_type::normal, true, 3},  // each retry meets the error again
        {"CRIT.COM I", 1, exit_type::normal, true, 2},     // an empty directory: no such file
        {"CRIT.COM A", 1, exit_type::critical_error, false, 0},
        {"CRIT.COM N", 1, exit_type::normal, true, 3},  // the handler's own open: no second INT 24h
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        pc &m = boot({"CRIT.COM"});
        const uint8_t at_prompt = m.dos().indos();
        const uint32_t int24 = m.vector(0x24);
        ASSERT_TRUE(m.start(c.command));
        const uint16_t psp = m.dos().current_psp();
        ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
        ASSERT_EQ(m.dos().exits().size(), 1u);
        EXPECT_EQ(m.dos().exits()[0].type, c.type);
        const crit_notes n = notes_of_crit(m, psp);
        EXPECT_EQ(n.count, c.calls);
        EXPECT_EQ(n.ah, 0x38);
        EXPECT_EQ(n.al, 0);
        EXPECT_EQ(n.di, 0x02);
        EXPECT_EQ(n.flag, 1) << "the critical-error flag while INT 24h runs";
        EXPECT_EQ(n.indos, 0) << "InDOS while INT 24h runs";
        if (c.type == exit_type::normal) {
            EXPECT_EQ(n.carry, c.carry);
            EXPECT_EQ(n.error, c.error);
        } else {
            EXPECT_EQ(n.carry, 0xFF) << "the open never returned";
        }
        EXPECT_EQ(m.vector(0x24), int24);
        EXPECT_EQ(m.dos().critical_error_flag(), 0);
        EXPECT_EQ(m.dos().indos(), at_prompt);
        const bool nested = std::string(c.command) == "CRIT.COM N";
        EXPECT_EQ(m.dos().calls_of(0x3D), nested ? 2u : 1u) << "a retry is the same call, not a new one";
        if (nested) {
            EXPECT_EQ(m.cpu().read8(linear(psp, 0x119)), 1) << "a critical error inside the handler fails the call";
            EXPECT_EQ(m.cpu().read16(linear(psp, 0x11A)), 3);
        }
    }
}

// DOS's own INT 24h handler answers "Abort".  At its first instruction the
// stack holds what a handler may look at: the INT 24h frame, the caller's
// registers at its INT 21h (AX on top), then the INT 21h frame into the
// program; BP:SI points at the drive's block device header.
TEST_F(termination, dos_s_own_critical_error_handler_aborts_and_the_stack_is_laid_out_for_a_handler) {
    pc &m = boot({"CRIT.COM"});
    const uint32_t int24 = m.vector(0x24);
    ASSERT_TRUE(m.start("CRIT.COM"));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(uint16_t(int24 >> 16), uint16_t(int24), 10), stop::address);
    const registers r = m.regs();
    EXPECT_EQ(r.ax(), 0x3800);
    EXPECT_EQ(uint8_t(r.edi), 0x02);
    EXPECT_EQ(m.cpu().read16(linear(uint16_t(r.ebp), uint16_t(r.esi + 4))) & 0x8000, 0) << "a block device";
    EXPECT_EQ(m.dos().critical_error_flag(), 1);
    const cpu &c = m.cpu();
    const uint32_t sp = linear(r.ss, r.sp());
    const uint16_t user_ax = c.read16(sp + 6);
    EXPECT_EQ(user_ax, 0x3D00) << "the caller's AX";
    EXPECT_EQ(c.read16(sp + 6 + 2 * 5), 0xFFFE) << "the caller's DI (as EXEC set it)";
    EXPECT_EQ(c.read16(sp + 6 + 2 * 7), psp) << "the caller's DS";
    EXPECT_EQ(c.read16(sp + 6 + 2 * 8), dos::data_segment) << "the caller's ES (from function 34h)";
    EXPECT_EQ(c.read16(sp + 6 + 2 * 9 + 2), psp) << "the INT 21h frame: CS of the program";
    const uint16_t return_ip = c.read16(sp + 6 + 2 * 9);
    EXPECT_EQ(c.read8(linear(psp, uint16_t(return_ip - 2))), 0xCD) << "the INT 21h frame returns behind an INT 21h";
    EXPECT_EQ(c.read8(linear(psp, uint16_t(return_ip - 1))), 0x21);
    ASSERT_EQ(m.run_until_exit(10), stop::program_ended);
    EXPECT_EQ(m.dos().exits()[0].type, exit_type::critical_error);
    EXPECT_EQ(notes_of_crit(m, psp).count, 0) << "no handler of its own";
}

}  // namespace
}  // namespace bench
