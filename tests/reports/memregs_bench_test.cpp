// memregs on the bench: the two reports against the bench's own figures and
// the registers it saw, the beeper's timeline from the first tick after the
// hook, every way out (a key in each phase, Ctrl-C at the prompt, Ctrl-C in
// the console output after the hook), the chain with tickhorn and the stack
// check.
#include "report_bench.h"

namespace report_tests {
namespace {

const std::string memregs = "MEMREGS.COM";
constexpr uint16_t tone_divisor = divisor_of(2000);
const std::string mode_line = "\r\nMode : sleep=4 sec; bazz (2000 hz)=2 sec\r\nPress any key to exit ...";

class memregs_bench : public program_bench {
protected:
    uint16_t printf_at() { return sym16(memregs, "printf"); }

    // Starts memregs and stops at the print of the "Mode" line, the first
    // thing after the hook (the third printf); returns the PSP.
    uint16_t start_to_mode_line(pc &m) {
        EXPECT_TRUE(m.start(memregs));
        const uint16_t psp = m.dos().current_psp();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m.run_until_address(psp, printf_at(), 10), stop::address) << k;
        EXPECT_EQ(m.vector(0x08), far(psp, sym16(memregs, "Int08new")));
        return psp;
    }

    // The speaker's phase changes from event `from` on.
    static std::vector<bench::speaker_event> changes(const pc &m, size_t from = 0) {
        std::vector<bench::speaker_event> c;
        for (size_t k = from; k < m.speaker().size(); ++k) {
            const auto &e = m.speaker()[k];
            if (c.empty() ? e.on : e.on != c.back().on) c.push_back(e);
        }
        return c;
    }
    static bool silent(const pc &m) { return m.speaker().empty() || !m.speaker().back().on; }

    // After memregs has ended: INT 08h as it was, the speaker silent and
    // silent still 120 ticks on, no memory of its own, no stray write.
    static void expect_nothing_left(pc &m, uint32_t old08, uint16_t psp) {
        EXPECT_EQ(m.vector(0x08), old08);
        EXPECT_TRUE(silent(m));
        const size_t events = m.speaker().size();
        ASSERT_EQ(m.run_ticks(120), stop::limit);
        EXPECT_EQ(m.speaker().size(), events) << "the beeper is gone";
        for (const auto &b : m.dos().memory().chain()) EXPECT_NE(b.owner, psp);
        expect_no_stray_writes(m);
    }
};

TEST_F(memregs_bench, reports_show_the_bench_figures_and_the_registers_at_the_start_of_registers) {
    pc &m = boot(report_programs, true);
    m.type({"x"});
    ASSERT_TRUE(m.start(memregs));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, sym16(memregs, "_Z8coreleftv"), 10), stop::address);
    ASSERT_EQ(m.run_until_address(psp, near_return(m), 10), stop::address);
    const uint16_t core = m.regs().ax();
    ASSERT_EQ(m.run_until_address(psp, sym16(memregs, "Registers"), 10), stop::address);
    const uint16_t entry_sp = m.regs().sp();
    ASSERT_EQ(m.run_until_address(psp, sym16(memregs, "registers_copy"), 10), stop::address);
    const bench::registers r = m.regs();
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);

    EXPECT_GE(core, 8 * 1024) << "a figure in kilobytes worth showing";
    const std::string memory = "MEMORY SIZE REPORT:\r\nin BIOS - " + std::to_string(m.cpu().read16(0x413)) +
                               " Kb ;\r\nfree for allocation - " + std::to_string(core >> 10) + " Kb\r\n\r\n";
    char regs_text[160];
    std::snprintf(regs_text, sizeof regs_text, "REGISTERS:\r\nAX= %X\r\nBX= %X\r\nCX= %X\r\nDX= %X\r\nSI= %X\r\nDI= %X\r\nSP= %X\r\nBP= %X\r\n",
                  r.ax(), r.bx(), r.cx(), r.dx(), unsigned(uint16_t(r.esi)), unsigned(uint16_t(r.edi)), r.sp(),
                  unsigned(uint16_t(r.ebp)));
    EXPECT_EQ(m.transcript(), memory + regs_text + mode_line);
    // AX: the memory report's character count, each "\n" one character.
    EXPECT_EQ(r.ax(), memory.size() - 4);
    // SP after Registers' frame and its eight locals, BP its frame pointer.
    EXPECT_EQ(r.sp(), entry_sp - 4 - 16);
    EXPECT_EQ(uint16_t(r.ebp), entry_sp - 4);
    EXPECT_EQ(m.dos().exits().back().code, 0);
    expect_no_stray_writes(m);
}

TEST_F(memregs_bench, tone_from_the_first_tick_after_the_hook_36_on_72_off) {
    pc &m = boot(report_programs);
    const uint16_t psp = start_to_mode_line(m);
    const uint64_t hooked_at = m.ticks();
    ASSERT_EQ(m.run_until_address(psp, sym16(memregs, "Int08new"), 2), stop::address);
    EXPECT_EQ(m.ticks(), hooked_at + 1);
    ASSERT_EQ(m.run_ticks(4 * 108), stop::limit);
    m.type({"x"});
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);

    const auto c = changes(m);
    ASSERT_GE(c.size(), 8u);
    EXPECT_EQ(c[0].tick, hooked_at + 1) << "no silence before the first tone";
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(c[k].on, k % 2 == 0) << k;
        if (c[k].on) EXPECT_EQ(c[k].divisor, tone_divisor) << k;
        if (k > 0) EXPECT_EQ(c[k].tick - c[k - 1].tick, k % 2 ? 36u : 72u) << k;
    }
    EXPECT_TRUE(silent(m));
}

// A key in the first tick, in a tone, in a pause, and Ctrl-C or Ctrl-Break,
// which the key read takes as an ordinary key: each ends the program with
// INT 08h as it was and the speaker silent; normally with code 0, but for
// a Ctrl-Break, whose flag the real kernel takes at the program's last
// call (4Ch): it shows "^C" and ends it through INT 23h, as a Ctrl-C.
struct key_case {
    const char *name;
    const char *key;
    int ticks;  // after the hook; -1: typed before the start
    bool tone_on;  // the beeper's phase when the key comes
    exit_type ends = exit_type::normal;
};

class memregs_keys : public memregs_bench, public ::testing::WithParamInterface<key_case> {};

TEST_P(memregs_keys, end_with_int08_back_and_the_speaker_off) {
    const key_case &k = GetParam();
    pc &m = boot(report_programs, true);
    const uint32_t old08 = m.vector(0x08);
    if (k.ticks < 0) m.type({k.key});
    const uint16_t psp = start_to_mode_line(m);
    if (k.ticks >= 0) {
        ASSERT_EQ(m.run_ticks(uint64_t(k.ticks)), stop::limit);
        EXPECT_EQ(!silent(m), k.tone_on);
        m.type({k.key});
    }
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
    const bench::program_exit &e = m.dos().exits().back();
    EXPECT_EQ(e.type, k.ends);
    if (k.ends == exit_type::normal) EXPECT_EQ(e.code, 0);
    expect_nothing_left(m, old08, psp);
}

INSTANTIATE_TEST_SUITE_P(keys, memregs_keys,
                         ::testing::Values(key_case{"first_tick", "x", -1, false},
                                           key_case{"in_the_tone", "x", 10, true},
                                           key_case{"in_the_pause", "x", 60, false},
                                           key_case{"ctrl_c_at_the_prompt", "Ctrl-C", 10, true},
                                           key_case{"ctrl_break_at_the_prompt", "Ctrl-Break", 60, false, exit_type::ctrl_c}),
                         [](const auto &info) { return std::string(info.param.name); });

// Ctrl-C met by DOS in the "Mode" line, while the tone sounds: DOS ends the
// program, and its way out puts INT 08h back and silences the speaker.
TEST_F(memregs_bench, ctrl_c_in_the_mode_line_ends_it_with_int08_back_and_the_speaker_off) {
    pc &m = boot(report_programs, true);
    const uint32_t old08 = m.vector(0x08);
    const uint16_t psp = start_to_mode_line(m);
    m.irq_at(m.clock(), 0);                // a tick now: the tone starts
    ASSERT_TRUE(m.bios().put_key(0x2E03));  // Ctrl-C waits in the buffer for the line's output
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
    EXPECT_EQ(m.dos().exits().back().type, exit_type::ctrl_c);
    EXPECT_EQ(m.transcript().find("Press any key"), std::string::npos) << "ended in the line";
    const auto c = changes(m);
    ASSERT_EQ(c.size(), 2u) << "the tone started and was stopped";
    EXPECT_EQ(c[0].on, true);
    expect_nothing_left(m, old08, psp);
}

// A Ctrl-C waiting at each console write of the run in turn, before the hook
// and after it: DOS ends the program there, and whatever was hooked is put
// back, the speaker is silent and nothing of the program stays.
TEST_F(memregs_bench, ctrl_c_at_every_console_write_leaves_nothing_behind) {
    int writes_with_the_hook = 0;
    for (int k = 0;; ++k) {
        SCOPED_TRACE("write " + std::to_string(k));
        pc &m = boot(report_programs, true);
        const uint32_t old08 = m.vector(0x08);
        ASSERT_TRUE(m.start(memregs));
        const uint16_t psp = m.dos().current_psp();
        bool reached = true;
        for (int n = 0; n <= k && reached; ++n)
            reached = m.run_until_address(psp, sym16(memregs, "_Z9dos_writetPKvt"), 10) == stop::address;
        if (!reached) {
            EXPECT_GE(k, 20) << "the three reports take more writes than that";
            break;
        }
        const bool hooked = m.vector(0x08) != old08;
        if (hooked) {
            ++writes_with_the_hook;
            m.irq_at(m.clock(), 0);  // a tick first: the tone sounds when DOS ends the program
        }
        ASSERT_TRUE(m.bios().put_key(0x2E03));
        ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
        EXPECT_EQ(m.dos().exits().back().type, exit_type::ctrl_c);
        EXPECT_EQ(m.vector(0x08), old08);
        EXPECT_TRUE(silent(m));
        if (hooked) EXPECT_FALSE(m.speaker().empty()) << "the tone had started";
        for (const auto &b : m.dos().memory().chain()) EXPECT_NE(b.owner, psp);
        expect_no_stray_writes(m);
        for (const std::string &f : m.failures()) ADD_FAILURE() << "bench: " << f;
        if (HasFailure()) break;
    }
    EXPECT_GE(writes_with_the_hook, 2) << "the Mode line's writes";
}

// The program a tick interrupts, here DOS waiting for the key, gets every
// register back as it was, on quiet ticks and on phase changes alike.
TEST_F(memregs_bench, ticks_leave_the_interrupted_registers_unchanged) {
    pc &m = boot(report_programs, true);
    ASSERT_TRUE(m.start(memregs));
    ASSERT_EQ(m.run_until_key_wait(5), stop::key_wait);
    const bench::registers before = m.regs();
    const size_t events = m.speaker().size();
    ASSERT_EQ(m.run_ticks(40), stop::limit);
    EXPECT_EQ(changes(m, events).size(), 2u) << "on at the first tick, off at the 37th";
    const bench::registers after = m.regs();
    expect_registers(before, after, before.eax, before.ecx, before.edx, before.edi);
    EXPECT_EQ(after.ip, before.ip);
    EXPECT_EQ(after.cs, before.cs);
    m.type({"x"});
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
    expect_no_stray_writes(m);
}

// With tickhorn resident both beepers run: memregs chains first and calls
// tickhorn's handler.  memregs's final nosound silences tickhorn's tone too,
// which comes back only at tickhorn's next change from silence to tone.
TEST_F(memregs_bench, with_tickhorn_both_beep_and_the_end_silences_tickhorn_too) {
    pc &m = boot(report_programs);
    uint16_t horn = 0;
    output_of(m, "TICKHORN.COM", exit_type::resident, &horn);
    const uint32_t horn_hdr = far(horn, sym16("TICKHORN.COM", "int08h_hdr"));
    ASSERT_EQ(m.vector(0x08), horn_hdr);
    ASSERT_EQ(m.run_ticks(50), stop::limit);  // tickhorn in its silence
    ASSERT_FALSE(m.speaker().back().on);
    const uint64_t horn_cycle_start = changes(m)[0].tick;

    const uint16_t psp = start_to_mode_line(m);
    EXPECT_EQ(m.cpu().read32(bench::linear(psp, sym16(memregs, "Int08old"))), horn_hdr);
    const size_t from = m.speaker().size();
    // memregs's tone, then tickhorn's at 108 ticks into its cycle while
    // memregs is silent: then the key.
    const uint64_t key_tick = horn_cycle_start + 108 + 10;
    ASSERT_EQ(m.run_ticks(key_tick - m.ticks()), stop::limit);
    const auto during = changes(m, from);
    ASSERT_GE(during.size(), 3u);
    EXPECT_EQ(during[2].tick, horn_cycle_start + 108) << "tickhorn's tone under memregs";
    ASSERT_TRUE(m.speaker().back().on);
    m.type({"x"});
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
    EXPECT_TRUE(silent(m));
    EXPECT_EQ(m.vector(0x08), horn_hdr);

    const size_t after = m.speaker().size();
    ASSERT_EQ(m.run_ticks(200), stop::limit);
    const auto later = changes(m, after);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0].tick, horn_cycle_start + 2 * 108) << "tickhorn's next tone, not before";
}

// The stack check at the start of main, Memor and Registers: with the stack
// pointer at the top of the heap the program prints "Stack overflow!" and
// ends before anything is hooked.
struct overflow_case {
    const char *name;
    const char *function;
    bool memory_report_first;
};

class memregs_overflow : public memregs_bench, public ::testing::WithParamInterface<overflow_case> {};

TEST_P(memregs_overflow, stack_overflow_is_reported_and_nothing_is_hooked) {
    pc &m = boot(report_programs, true);
    const uint32_t old08 = m.vector(0x08);
    ASSERT_TRUE(m.start(memregs));
    const uint16_t psp = m.dos().current_psp();
    ASSERT_EQ(m.run_until_address(psp, sym16(memregs, GetParam().function), 10), stop::address);
    bench::registers r = m.regs();
    r.esp = symbol(memregs, "__heap_start");
    m.set_regs(r);
    ASSERT_EQ(m.run_until_exit(5), stop::program_ended);
    const std::string &t = m.transcript();
    EXPECT_EQ(t.rfind("MEMORY SIZE REPORT:", 0) == 0, GetParam().memory_report_first) << t;
    ASSERT_GE(t.size(), 17u);
    EXPECT_EQ(t.substr(t.size() - 17), "Stack overflow!\r\n");
    EXPECT_EQ(t.find("REGISTERS"), std::string::npos);
    EXPECT_EQ(m.vector(0x08), old08);
    EXPECT_TRUE(silent(m));
}

INSTANTIATE_TEST_SUITE_P(functions, memregs_overflow,
                         ::testing::Values(overflow_case{"main", "main", false},
                                           overflow_case{"Memor", "_ZN12_GLOBAL__N_15MemorEv", false},
                                           overflow_case{"Registers", "Registers", true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace report_tests
